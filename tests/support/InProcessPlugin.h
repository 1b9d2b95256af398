#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ConnectedManager.h"
#include "DeckScript.h"
#include "FakeVlcServer.h"
#include "plugin/deck/OfflineImages.h"
#include "plugin/VlcStreamDeckPlugin.h"

// A plugin object wired as the process entry wires it, to a real connection manager
// whose event loop runs on a thread of its own, talking to a StreamDeckHost, with a
// FakeVlcServer in VLC's place.
//
// The plugin has the built folder's offline images and probes a paused VLC after
// inProbeInterval milliseconds; the pauses before its follow-up polls pass at once; with no poll interval no timer runs and ticks come from
// tick() alone. The deck script follows the plugin's VLC requests and leaves the diagnosis
// messages out; tests about those read the host's frames.
//
//     InProcessPlugin harness(std::nullopt);
//     ASSERT_TRUE(harness.connected.registered());
//     harness.deck.appear(PluginFrames::kPlay, "p");
//     harness.connectVlc();
//     ASSERT_TRUE(harness.deck.settle());
//     EXPECT_EQ(harness.tick(), (std::vector<std::string>{PluginFrames::setState("p", 1), ...}));
class InProcessPlugin
{
public:
	static constexpr const char* kPluginUUID = "PLUGIN-UUID";
	static constexpr const char* kPassword = "s3cret-Pa55";

	explicit InProcessPlugin(std::optional<int> inPollInterval, int inProbeInterval = 7000);
	~InProcessPlugin();

	// The global settings with the fake VLC's address and kPassword.
	void connectVlc();

	std::size_t vlcMark() const { return vlc.requestCount(); }
	// The request targets ("/requests/status.json?command=pl_next") from request inMark on.
	std::vector<std::string> vlcTargetsSince(std::size_t inMark) const;

	// A poll as the timer would make it, on the calling thread; returns what it sent.
	std::vector<std::string> tick();

	FakeVlcServer vlc;
	const OfflineImages offline;
	std::unique_ptr<VlcStreamDeckPlugin> plugin;
	ConnectedManager connected;
	DeckScript deck;
};
