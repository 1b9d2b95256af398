#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FakeVlcServer.h"
#include "InProcessPlugin.h"
#include "PluginFrames.h"
#include "plugin/players/PlayerSettings.h"

using nlohmann::json;
using namespace PluginFrames;
using Mode = FakeVlcServer::Mode;

namespace
{
// As many players as the settings hold: the first and 14 further players whose VLCs take
// every request and never answer (the first on the harness's VLC), and one further player
// whose VLC answers, with a volume key "live" (a command that no follow-up poll comes after). Every hanging player has a key in sight.
class VlcStreamDeckPluginHangingPlayers : public ::testing::Test, protected InProcessPlugin
{
protected:
	static constexpr std::size_t kHanging = PlayerSettings::kMaxPlayers - 1;

	VlcStreamDeckPluginHangingPlayers() : InProcessPlugin(std::nullopt) {}

	static std::string idOf(std::size_t inPlayer)
	{
		char id[16];
		std::snprintf(id, sizeof id, "%08zx", inPlayer + 1);
		return id;
	}

	void SetUp() override
	{
		ASSERT_TRUE(connected.registered());
		vlc.setMode(Mode::NeverAnswer);
		json further = json::array();
		for (std::size_t player = 1; player < kHanging; ++player)
		{
			hanging.push_back(std::make_unique<FakeVlcServer>());
			hanging.back()->setMode(Mode::NeverAnswer);
			further.push_back({{"id", idOf(player)},
			                   {"host", "127.0.0.1"},
			                   {"port", hanging.back()->portText()},
			                   {"password", "hanging"}});
		}
		further.push_back({{"id", kLiveId}, {"host", "127.0.0.1"}, {"port", live.portText()}, {"password", "live"}});
		// The deck waits for the events alone: the hanging players' requests never end here.
		deck.followRequests(nullptr);
		// The keys come first and move to their players with the settings, which every player
		// answers on its keys.
		appearFor(kPlay, "hanging-first", "");
		for (std::size_t player = 1; player < kHanging; ++player)
			appearFor(kPlay, "hanging-" + idOf(player), idOf(player));
		appearFor(kVolumeUp, "live", kLiveId);
		deck.sendSettingsPayload({{"settings",
		                           {{"vlcHost", "127.0.0.1"},
		                            {"vlcPort", vlc.portText()},
		                            {"vlcPassword", kPassword},
		                            {"vlcPlayers", further}}}});
		ASSERT_TRUE(deck.settle());
	}

	void TearDown() override
	{
		for (const std::unique_ptr<FakeVlcServer>& server : hanging)
		{
			server->setMode(Mode::CloseAtOnce);
			server->hangUp();
		}
	}

	void appearFor(const char* inAction, const std::string& inContext, const std::string& inPlayer)
	{
		connected.host.sendText(
		    keyEvent("willAppear", inAction, inContext, "DEVICE-1", {{"settings", {{"player", inPlayer}}}}));
	}

	static constexpr const char* kLiveId = "0000ffff";
	FakeVlcServer live;
	std::vector<std::unique_ptr<FakeVlcServer>> hanging;
};
}

// Every hanging player holds a request that VLC never answers; the live player's press is
// answered meanwhile, as it would be with that player alone, before any hanging request ends.
TEST_F(VlcStreamDeckPluginHangingPlayers, APlayerThatAnswersIsNeverHeldUpByPlayersThatHang)
{
	// The settings made every player ask for its status; the hanging ones still wait.
	ASSERT_TRUE(vlc.waitForRequests(1));
	for (const std::unique_ptr<FakeVlcServer>& server : hanging)
		ASSERT_TRUE(server->waitForRequests(1));
	const auto liveState = [](const std::string& inFrame) {
		const json frame = json::parse(inFrame);
		return frame.value("event", "") == "sendToPropertyInspector" && frame.value("context", "") == "live";
	};
	ASSERT_TRUE(deck.waitFor(liveState, 0)) << "the live player's own status";

	for (int press = 0; press < 3; ++press)
	{
		const std::size_t from = deck.mark();
		const std::size_t requests = live.requestCount();
		deck.press(kVolumeUp, "live", {{"settings", {{"player", kLiveId}}}});
		const std::optional<std::string> answer = deck.waitFor(liveState, from);
		ASSERT_TRUE(answer) << "press " << press;
		EXPECT_EQ(json::parse(*answer)["payload"]["state"], kConnected) << "press " << press;
		ASSERT_GT(live.requests().size(), requests);
		EXPECT_EQ(live.requests()[requests].rfind("GET /requests/status.json?command=volume&val=", 0), 0u);
		// No hanging request has ended yet: the press did not wait for one to give up.
		for (const std::string& frame : connected.host.frames())
			ASSERT_EQ(frame.find("update status failed"), std::string::npos) << frame;
	}
}

// A control that moves to a player whose queue is full has its first request dropped with a
// log line, as any request handed to a full queue is, and the plugin goes on with the next event.
TEST_F(VlcStreamDeckPluginHangingPlayers, AControlThatMovesToAFullQueueIsDroppedAndTheEventsGoOn)
{
	const std::string hung = idOf(1);
	ASSERT_TRUE(hanging[0]->waitForRequests(1));
	// The player's queue fills behind the request that hangs.
	for (int press = 0; press < 300; ++press)
		deck.press(kPlay, "hanging-" + hung, {{"settings", {{"player", hung}}}});
	ASSERT_TRUE(deck.waitFor(
	    [](const std::string& inFrame) { return inFrame.find("requests before it still wait for VLC") != std::string::npos; },
	    0));

	// A title key with cover art moves there: its art request cannot be queued.
	connected.host.sendText(keyEvent("willAppear", kTitle, "title", "DEVICE-1", {{"settings", {{"player", ""}}}}));
	const std::size_t from = deck.mark();
	connected.host.sendText(
	    keyEvent("didReceiveSettings", kTitle, "title", "DEVICE-1", {{"settings", {{"player", hung}, {"coverArt", true}}}}));
	EXPECT_TRUE(deck.waitFor(logLine("cover art of player " + hung + " dropped: 256 requests before it still wait for VLC"),
	                         from));
	EXPECT_TRUE(deck.settle()) << "the event loop goes on";
}
