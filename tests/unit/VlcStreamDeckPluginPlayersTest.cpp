#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FakeVlcServer.h"
#include "InProcessPlugin.h"
#include "PluginFrames.h"
#include "TestImages.h"
#include "plugin/deck/CoverArt.h"

using nlohmann::json;
using namespace PluginFrames;
using Mode = FakeVlcServer::Mode;

namespace
{
const char* const kMediaId = "0a0b0c0d";
const char* const kMediaPassword = "media-Pa55";
const std::string kNextCommand = "/requests/browse.json?command=pl_next";

// A deck with two VLCs: the first player on `vlc` (the harness's) and the further player
// "Media" on `media`. Keys "a-play" and "d-lost" use the first player (d-lost names a player
// that is not there), "b-play" and "c-next" the media player. Ticks come from tick() alone.
class VlcStreamDeckPluginPlayers : public ::testing::Test, protected InProcessPlugin
{
protected:
	VlcStreamDeckPluginPlayers() : InProcessPlugin(std::nullopt) {}

	void SetUp() override
	{
		ASSERT_TRUE(connected.registered());
		sendPlayers(true);
		appearFor(kPlay, "a-play", "");
		appearFor(kPlay, "b-play", kMediaId);
		appearFor(kNext, "c-next", kMediaId);
		appearFor(kNext, "d-lost", "ffffffff");
		ASSERT_TRUE(deck.settle());
	}

	void sendPlayers(bool inWithMedia)
	{
		json settings = {{"vlcHost", "127.0.0.1"}, {"vlcPort", vlc.portText()}, {"vlcPassword", kPassword}};
		if (inWithMedia)
			settings["vlcPlayers"] = json::array({{{"id", kMediaId},
			                                       {"name", "Media"},
			                                       {"host", "127.0.0.1"},
			                                       {"port", media.portText()},
			                                       {"password", kMediaPassword}}});
		deck.sendSettingsPayload({{"settings", settings}});
	}

	void appearFor(const char* inAction, const std::string& inContext, const std::string& inPlayer)
	{
		connected.host.sendText(keyEvent("willAppear", inAction, inContext, "DEVICE-1",
		                                 {{"settings", {{"player", inPlayer}}}}));
	}

	void pressFor(const char* inAction, const std::string& inContext, const std::string& inPlayer)
	{
		deck.press(inAction, inContext, {{"settings", {{"player", inPlayer}}}});
	}

	// The targets of a VLC's requests from inMark on.
	static std::vector<std::string> targetsSince(const FakeVlcServer& inVlc, std::size_t inMark)
	{
		std::vector<std::string> targets;
		const std::vector<std::string> requests = inVlc.requests();
		for (std::size_t i = inMark; i < requests.size(); ++i)
			targets.push_back(requests[i].substr(4, requests[i].find(' ', 4) - 4));
		return targets;
	}

	// The request targets that each VLC got while inAct ran (and the plugin settled).
	struct Sent
	{
		std::vector<std::string> first;
		std::vector<std::string> further;
	};
	Sent sentBy(const std::function<void()>& inAct)
	{
		const std::size_t first = vlc.requestCount();
		const std::size_t further = media.requestCount();
		inAct();
		EXPECT_TRUE(deck.settle());
		return {targetsSince(vlc, first), targetsSince(media, further)};
	}

	void openInspector(const char* inAction, const std::string& inContext)
	{
		connected.host.sendText(json{{"event", "propertyInspectorDidAppear"}, {"action", inAction},
		                             {"context", inContext}, {"device", "DEVICE-1"}}
		                            .dump());
	}

	static bool carries(const std::string& inFrame, const std::string& inText)
	{
		return inFrame.find(inText) != std::string::npos;
	}

	FakeVlcServer media;
};
}

TEST_F(VlcStreamDeckPluginPlayers, EachKeysPressGoesToItsOwnPlayer)
{
	const Sent toMedia = sentBy([&]() { pressFor(kNext, "c-next", kMediaId); });
	EXPECT_EQ(toMedia.first, std::vector<std::string>{});
	// Next reads the status, then sends the command (VlcConnectionManager::sendNext).
	ASSERT_GE(toMedia.further.size(), 2u);
	EXPECT_EQ(toMedia.further[1], kNextCommand);

	// A key of a player that is not there uses the first.
	const Sent toFirst = sentBy([&]() { pressFor(kNext, "d-lost", "ffffffff"); });
	ASSERT_GE(toFirst.first.size(), 2u);
	EXPECT_EQ(toFirst.first[1], kNextCommand);
	EXPECT_EQ(toFirst.further, std::vector<std::string>{});
}

TEST_F(VlcStreamDeckPluginPlayers, APlayersPasswordGoesToThatPlayerAloneAndNeverToTheLog)
{
	pressFor(kNext, "c-next", kMediaId);
	pressFor(kNext, "a-play", "");
	ASSERT_TRUE(deck.settle());
	// ":media-Pa55" and ":s3cret-Pa55" in base 64.
	const std::string mediaAuthorization = "Authorization: Basic Om1lZGlhLVBhNTU=\r\n";
	const std::string firstAuthorization = "Authorization: Basic OnMzY3JldC1QYTU1\r\n";
	ASSERT_FALSE(media.requests().empty());
	for (const std::string& request : media.requests())
		EXPECT_TRUE(carries(request, mediaAuthorization)) << request;
	ASSERT_FALSE(vlc.requests().empty());
	for (const std::string& request : vlc.requests())
		EXPECT_TRUE(carries(request, firstAuthorization)) << request;
	for (const std::string& frame : connected.host.frames())
		EXPECT_FALSE(carries(frame, kMediaPassword) && !carries(frame, "didReceiveGlobalSettings")) << frame;
}

// The settings pages of a player's keys hear of that player, by its id; the first player's
// messages name none, as they always have.
TEST_F(VlcStreamDeckPluginPlayers, TheSettingsPagesOfAPlayersKeysHearOfThatPlayer)
{
	openInspector(kNext, "c-next");
	media.setMode(Mode::Unauthorized);
	ASSERT_TRUE(deck.settle());
	const std::size_t from = connected.host.frames().size();
	tick();
	ASSERT_TRUE(deck.settle());
	std::vector<std::string> mediaPages;
	std::vector<std::string> firstPages;
	const std::vector<std::string> frames = connected.host.frames();
	for (std::size_t i = from; i < frames.size(); ++i)
	{
		const json frame = json::parse(frames[i]);
		if (frame.value("event", "") != "sendToPropertyInspector")
			continue;
		const std::string context = frame.value("context", "");
		(context == "b-play" || context == "c-next" ? mediaPages : firstPages).push_back(frames[i]);
	}
	const auto named = [](const std::string& inFrame) {
		json frame = json::parse(inFrame);
		frame["payload"]["player"] = kMediaId;
		return frame.dump();
	};
	const char* const refused = "Authentication to VLC Server failed.";
	EXPECT_EQ(mediaPages, (std::vector<std::string>{
	                          named(stateMessage("b-play", refused)), named(stateMessage("c-next", refused)),
	                          named(diagnosisMessage("c-next", "passwordRefused", "127.0.0.1", media.portText()))}));
	EXPECT_EQ(firstPages,
	          (std::vector<std::string>{stateMessage("a-play", kConnected), stateMessage("d-lost", kConnected)}));
}

// The media VLC goes away: its keys dim after two failed polls, the first player's stay lit;
// its first answer lights them again.
TEST_F(VlcStreamDeckPluginPlayers, AKeyOfAnAwayPlayerDimsWhileTheOthersStayLit)
{
	tick();
	ASSERT_TRUE(deck.settle());
	media.setMode(Mode::CloseAtOnce);
	tick();
	const std::size_t from = deck.mark();
	tick();
	const std::vector<std::string> frames = deck.framesSince(from);
	const auto sent = [&](const std::string& inFrame) {
		return std::find(frames.begin(), frames.end(), inFrame) != frames.end();
	};
	EXPECT_TRUE(sent(setImage("b-play", offline.forAction(kPlay))));
	EXPECT_TRUE(sent(setImage("c-next", offline.forAction(kNext))));
	EXPECT_TRUE(sent(setState("b-play", 0)));
	for (const std::string& frame : frames)
		EXPECT_FALSE(carries(frame, "\"context\":\"a-play\"") && carries(frame, "setImage")) << frame;

	media.setMode(Mode::Status);
	const std::size_t back = deck.mark();
	tick();
	const std::vector<std::string> again = deck.framesSince(back);
	EXPECT_NE(std::find(again.begin(), again.end(), setImage("b-play", "")), again.end());
	EXPECT_NE(std::find(again.begin(), again.end(), setState("b-play", 1)), again.end());
}

// The media player removed: its keys use the first player, whose messages they get unnamed.
TEST_F(VlcStreamDeckPluginPlayers, TheKeysOfARemovedPlayerFallBackToTheFirst)
{
	sendPlayers(false);
	ASSERT_TRUE(deck.settle());
	const std::size_t from = deck.mark();
	const Sent fallenBack = sentBy([&]() { pressFor(kNext, "c-next", kMediaId); });
	const std::vector<std::string> frames = deck.framesSince(from);
	ASSERT_GE(fallenBack.first.size(), 2u);
	EXPECT_EQ(fallenBack.first[1], kNextCommand);
	EXPECT_EQ(fallenBack.further, std::vector<std::string>{});
	EXPECT_NE(std::find(frames.begin(), frames.end(), stateMessage("c-next", kConnected)), frames.end());

	// Added again, the player has its keys back.
	sendPlayers(true);
	ASSERT_TRUE(deck.settle());
	const Sent back = sentBy([&]() { pressFor(kNext, "c-next", kMediaId); });
	EXPECT_EQ(back.first, std::vector<std::string>{});
	EXPECT_NE(std::find(back.further.begin(), back.further.end(), kNextCommand), back.further.end());
}

// A key's settings that name another player move it there.
TEST_F(VlcStreamDeckPluginPlayers, AKeyWhoseSettingsNameAnotherPlayerMovesToIt)
{
	connected.host.sendText(keyEvent("didReceiveSettings", kPlay, "a-play", "DEVICE-1",
	                                 {{"settings", {{"player", kMediaId}}}}));
	ASSERT_TRUE(deck.settle());
	const Sent moved = sentBy([&]() { pressFor(kPlay, "a-play", kMediaId); });
	EXPECT_EQ(moved.first, std::vector<std::string>{});
	ASSERT_FALSE(moved.further.empty());
	EXPECT_EQ(moved.further[0], "/requests/status.json?command=pl_pause");
}

// A dial of the media player turns the media VLC's volume, and its strip follows that VLC.
TEST_F(VlcStreamDeckPluginPlayers, ADialTurnsItsOwnPlayersVolume)
{
	const json settings = {{"player", kMediaId}};
	connected.host.sendText(keyEvent("willAppear", kVolumeDial, "dial-1", "DEVICE-1", {{"settings", settings}}));
	ASSERT_TRUE(deck.settle());
	const Sent turned = sentBy([&]() {
		connected.host.sendText(
		    keyEvent("dialRotate", kVolumeDial, "dial-1", "DEVICE-1", dialPayload({{"ticks", 2}}, settings)));
	});
	EXPECT_EQ(turned.first, std::vector<std::string>{});
	ASSERT_FALSE(turned.further.empty());
	EXPECT_EQ(turned.further[0].rfind("/requests/status.json?command=volume&val=", 0), 0u) << turned.further[0];
}

// A settings page open on a key whose player is removed gets the first player's state and
// diagnosis at once, unnamed, as the page it shows now is the first player's.
TEST_F(VlcStreamDeckPluginPlayers, AnOpenSettingsPageFollowsItsKeyToTheFirstPlayer)
{
	openInspector(kNext, "c-next");
	ASSERT_TRUE(deck.settle());
	const std::size_t from = connected.host.frames().size();
	sendPlayers(false);
	ASSERT_TRUE(deck.settle());
	std::vector<std::string> pages;
	const std::vector<std::string> frames = connected.host.frames();
	for (std::size_t i = from; i < frames.size(); ++i)
		if (json::parse(frames[i]).value("context", "") == "c-next")
			pages.push_back(frames[i]);
	ASSERT_GE(pages.size(), 2u);
	EXPECT_EQ(pages[0], stateMessage("c-next", kConnected));
	EXPECT_EQ(pages[1], diagnosisMessage("c-next", "ok", "127.0.0.1", vlc.portText(), kFakeVlcVersion));
}

// A title key of the media player shows the media VLC's cover art, fetched from that VLC.
TEST_F(VlcStreamDeckPluginPlayers, ATitleKeyShowsItsOwnPlayersCoverArt)
{
	const std::string cover = TestImages::png(200, 200);
	media.setArt(cover);
	const std::size_t first = vlc.requestCount();
	const std::size_t from = deck.mark();
	connected.host.sendText(keyEvent("willAppear", kTitle, "e-title", "DEVICE-1",
	                                 {{"settings", {{"player", kMediaId}, {"coverArt", true}}}}));
	tick();
	const std::vector<std::string> frames = deck.framesSince(from);
	EXPECT_NE(std::find(frames.begin(), frames.end(),
	                    setImage("e-title", CoverArt::keyImage(cover, CoverArt::kKeySizeHighDensity))),
	          frames.end());
	for (const std::string& target : targetsSince(vlc, first))
		EXPECT_EQ(target.rfind("/art", 0), std::string::npos) << target;
	const std::vector<std::string> asked = targetsSince(media, 0);
	EXPECT_NE(std::find_if(asked.begin(), asked.end(),
	                       [](const std::string& inTarget) { return inTarget.rfind("/art", 0) == 0; }),
	          asked.end());
}

// The application reports VLC starting and ending on this computer: news for every player
// whose address is this computer's, the first or not, and for no other. The media VLC runs
// here (127.0.0.1); a third player's is elsewhere (it has no password, so nothing asks it).
TEST_F(VlcStreamDeckPluginPlayers, VlcStartingAndEndingHereReachThePlayersHereAlone)
{
	json settings = {{"vlcHost", "127.0.0.1"}, {"vlcPort", vlc.portText()}, {"vlcPassword", kPassword}};
	settings["vlcPlayers"] = json::array(
	    {{{"id", kMediaId}, {"host", "127.0.0.1"}, {"port", media.portText()}, {"password", kMediaPassword}},
	     {{"id", "0e0e0e0e"}, {"host", "vlc.example.com"}, {"port", "8080"}}});
	deck.sendSettingsPayload({{"settings", settings}});
	appearFor(kPlay, "f-play", "0e0e0e0e");
	ASSERT_TRUE(deck.settle());

	const Sent started = sentBy([&]() {
		connected.host.sendText(R"({"event":"applicationDidLaunch","payload":{"application":"vlc"}})");
	});
	EXPECT_EQ(started.first, std::vector<std::string>{"/requests/status.json"});
	EXPECT_EQ(started.further, std::vector<std::string>{"/requests/status.json"});

	const std::size_t from = deck.mark();
	connected.host.sendText(R"({"event":"applicationDidTerminate","payload":{"application":"vlc"}})");
	const std::vector<std::string> frames = deck.framesSince(from);
	const auto sent = [&](const std::string& inFrame) {
		return std::find(frames.begin(), frames.end(), inFrame) != frames.end();
	};
	EXPECT_TRUE(sent(setImage("a-play", offline.forAction(kPlay))));
	EXPECT_TRUE(sent(setImage("b-play", offline.forAction(kPlay))));
	EXPECT_TRUE(sent(setImage("c-next", offline.forAction(kNext))));
	EXPECT_FALSE(sent(setImage("f-play", offline.forAction(kPlay)))) << ::testing::PrintToString(frames);
}
