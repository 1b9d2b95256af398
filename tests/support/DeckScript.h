#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "StreamDeckHost.h"

// Plays the person at the deck, through a StreamDeckHost that the plugin (an object in
// this process or the executable) is connected to: keys appear and disappear, keys are
// pressed, settings arrive; and reads back what the plugin sent, in order of arrival.
//
// settle() and framesSince() wait until the plugin has handled every event sent before:
// they send a device connection with a fresh name, which queues behind those events, and
// wait for the plugin's log line about it. That line is left out of what they return.
// The plugin hands key presses and settings refreshes to VLC on a thread of its own, so
// their answers may come after that line; for a plugin object in this process,
// followRequests() makes both also wait for those requests and their answers.
//
//     StreamDeckHost host;
//     auto plugin = launchPlugin(host.port(), "PLUGIN-UUID");
//     DeckScript deck(host);
//     deck.appear(PluginFrames::kNext, "key-1");
//     deck.openInspector(PluginFrames::kNext, "key-1");  // its settings page: the state messages
//     deck.sendSettings("127.0.0.1", vlc.portText(), "secret");
//     ASSERT_TRUE(deck.settle());
//     const std::size_t from = deck.mark();
//     deck.press(PluginFrames::kNext, "key-1");
//     EXPECT_EQ(deck.framesSince(from), (std::vector<std::string>{
//         PluginFrames::logLine("key pressed: com.brisko.vlc.next"),
//         PluginFrames::stateMessage("key-1", PluginFrames::kConnected)}));
//     EXPECT_TRUE(deck.waitFor(PluginFrames::setState("key-0", 1), from));
class DeckScript
{
public:
	// Key events come from `device` unless a call names another.
	explicit DeckScript(StreamDeckHost& host, std::string device = "DEVICE-1");

	StreamDeckHost& host() { return mHost; }

	void appear(const std::string& action, const std::string& context);
	void appear(const std::string& action, const std::string& context, const std::string& device);
	void disappear(const std::string& action, const std::string& context);
	void press(const std::string& action, const std::string& context,
	           const nlohmann::json& payload = nlohmann::json::object());
	// The key's settings page opens / closes: only an open one gets the state messages.
	void openInspector(const std::string& action, const std::string& context);
	void closeInspector(const std::string& action, const std::string& context);
	// The global settings, as the application sends them after the settings page saved them.
	void sendSettings(const std::string& vlcHost, const std::string& vlcPort, const std::string& password);
	// A didReceiveGlobalSettings event with this payload, for settings of odd shapes.
	void sendSettingsPayload(const nlohmann::json& payload);

	// A function that returns once the plugin's VLC requests handed over so far have ended,
	// for a plugin object in this process:
	//     deck.followRequests([&]() { plugin.waitForVlcRequests(); });
	// settle() and framesSince() then wait for those requests too, and with a second device
	// connection for the frames that answer them; that line is left out as well.
	void followRequests(std::function<void()> waitForRequests);

	// Frames that the predicate accepts are left out of what framesSince() returns, for tests
	// about other frames:
	//     deck.leaveOut([](const std::string& frame) { return frame.find("diagnosis") != std::string::npos; });
	void leaveOut(StreamDeckHost::Predicate predicate);

	// How many frames have arrived so far: a starting point for framesSince and waitFor.
	std::size_t mark() const;

	// True once the plugin has handled every event sent so far.
	[[nodiscard]] bool settle(std::chrono::milliseconds timeout = StreamDeckHost::kDefaultTimeout);
	// Every frame from index `from` on, once the plugin has handled every event sent so far.
	// When it has not within the timeout, the list ends with a line that says so (and so
	// differs from any expected list).
	std::vector<std::string> framesSince(std::size_t from,
	                                     std::chrono::milliseconds timeout = StreamDeckHost::kDefaultTimeout);

	// The first frame from index `from` on that equals `frame` / that the predicate accepts.
	std::optional<std::string> waitFor(const std::string& frame, std::size_t from,
	                                   std::chrono::milliseconds timeout = StreamDeckHost::kDefaultTimeout);
	std::optional<std::string> waitFor(const StreamDeckHost::Predicate& predicate, std::size_t from,
	                                   std::chrono::milliseconds timeout = StreamDeckHost::kDefaultTimeout);

private:
	// Sends a fresh barrier event; returns the log line that answers it.
	std::string sendBarrier();
	// Sends a barrier and waits for its line, and, when requests are followed, for them and
	// for a second barrier behind their answers. The lines, the last one first; empty when a
	// barrier was not answered in time.
	std::vector<std::string> passBarriers(std::size_t from, std::chrono::milliseconds timeout);

	StreamDeckHost& mHost;
	std::string mDevice;
	int mBarriers = 0;
	std::function<void()> mWaitForRequests;
	StreamDeckHost::Predicate mLeftOut;
};
