#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "ChildProcess.h"
#include "DeckScript.h"
#include "FakeVlcServer.h"
#include "FreePort.h"
#include "PluginFrames.h"
#include "PluginLaunch.h"
#include "PollUntil.h"
#include "RealVlc.h"
#include "StatusWait.h"
#include "StreamDeckHost.h"
#include "player/VlcConnectionManager.h"
#include "player/VlcStatus.h"

using nlohmann::json;
using namespace PluginFrames;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace
{
const char* const kPluginUUID = "E2E-PLUGIN-UUID";
const char* const kDevice = "DEVICE-1";
// A poll comes 3 seconds after the previous one ended; VLC may take a moment to act.
const std::chrono::milliseconds kPollWait = 15s;

// Waits for inCount failed status requests, from frame inFrom on, as their log lines tell;
// returns the index of the frame after the last one.
std::optional<std::size_t> waitForFailedStatusRequests(DeckScript& inDeck, std::size_t inFrom, int inCount)
{
	const auto failed = [](const std::string& frame) {
		return loggedText(frame).rfind("update status failed: ", 0) == 0;
	};
	std::size_t from = inFrom;
	for (int failure = 0; failure < inCount; ++failure)
	{
		const std::optional<std::string> frame = inDeck.waitFor(failed, from, kPollWait);
		if (!frame)
			return std::nullopt;
		const std::vector<std::string> frames = inDeck.host().frames();
		from = static_cast<std::size_t>(
		           std::find(frames.begin() + static_cast<std::ptrdiff_t>(from), frames.end(), *frame) - frames.begin()) +
		       1;
	}
	return from;
}

// Launches the plugin executable as the Stream Deck application does, connected to the
// test's StreamDeckHost, and waits for its registration. Ends it by closing the
// connection, as the application does, and checks that it left quietly.
class LaunchedPluginTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		mPlugin = launchPlugin(mHost.port(), kPluginUUID);
		ASSERT_TRUE(mPlugin->started());
		ASSERT_TRUE(mHost.waitForConnection());
		ASSERT_TRUE(mHost.waitForFrame(0));
	}

	void TearDown() override
	{
		mHost.close();
		ASSERT_TRUE(mPlugin->waitForExit(10s)) << "the plugin outlived its connection";
		EXPECT_EQ(mPlugin->exitStatus(), 0);
		EXPECT_EQ(mPlugin->standardOutput(), "");
		EXPECT_EQ(mPlugin->standardError(), "");
	}

	StreamDeckHost mHost;
	DeckScript mDeck{mHost, kDevice};
	std::unique_ptr<ChildProcess> mPlugin;
};

// The launched plugin, with a real VLC to talk to.
class LaunchedPluginWithRealVlcTest : public LaunchedPluginTest
{
protected:
	void SetUp() override
	{
		ASSERT_TRUE(mVlc->ready()) << mVlc->report();
		mVlcHost = mVlc->host();
		mVlcPort = mVlc->port();
		mVlcPassword = mVlc->password();
		LaunchedPluginTest::SetUp();
	}

	void TearDown() override
	{
		LaunchedPluginTest::TearDown();
		// One test ends VLC on purpose.
		if (HasFailure() && mVlc)
			std::cerr << mVlc->report();
	}

	void sendSettings(const std::string& inPassword) { mDeck.sendSettings(mVlcHost, mVlcPort, inPassword); }

	// What VLC itself says, asked without the plugin.
	VlcStatus vlcStatus() const
	{
		VlcConnectionManager client;
		mVlc->configure(client);
		json document;
		EXPECT_TRUE(client.getStatus(document)) << document;
		return VlcStatus(document);
	}

	// The title that the next setTitle for inContext from inFrom on carries.
	std::optional<std::string> nextTitle(const std::string& inContext, std::size_t inFrom,
	                                     const std::string& inOtherThan)
	{
		const auto frame = mDeck.waitFor(
		    [&](const std::string& frame) {
			    json message = json::parse(frame);
			    return message.value("event", "") == "setTitle" && message.value("context", "") == inContext &&
			           message["payload"].value("title", "") != inOtherThan;
		    },
		    inFrom, kPollWait);
		if (!frame)
			return std::nullopt;
		return json::parse(*frame)["payload"].value("title", "");
	}

	std::unique_ptr<RealVlc> mVlc = std::make_unique<RealVlc>();
	std::string mVlcHost;
	std::string mVlcPort;
	std::string mVlcPassword;
};
}

TEST_F(LaunchedPluginWithRealVlcTest, KeysFollowTheRealPlayer)
{
	std::size_t from = mDeck.mark();
	mDeck.appear(kTitle, "title");
	mDeck.openInspector(kTitle, "title");
	mDeck.appear(kPlay, "play");
	mDeck.openInspector(kPlay, "play");
	mDeck.appear(kPlayPause, "playpause");
	mDeck.openInspector(kPlayPause, "playpause");
	mDeck.appear(kNext, "next");
	mDeck.openInspector(kNext, "next");
	ASSERT_TRUE(mDeck.waitFor(getGlobalSettings(kPluginUUID, kDevice), from, 10s));

	sendSettings(mVlcPassword);
	for (const char* context : {"next", "play", "playpause", "title"})
		EXPECT_TRUE(mDeck.waitFor(stateMessage(context, kConnected), from, kPollWait)) << context;

	// The title key shows the track that VLC plays.
	const std::optional<std::string> firstTitle = nextTitle("title", from, "");
	ASSERT_TRUE(firstTitle);
	EXPECT_EQ(*firstTitle, vlcStatus().songTitle());

	// Next moves VLC on, and the title key follows.
	from = mDeck.mark();
	mDeck.press(kNext, "next");
	const std::optional<std::string> secondTitle = nextTitle("title", from, *firstTitle);
	ASSERT_TRUE(secondTitle) << "the title stayed " << *firstTitle;
	EXPECT_FALSE(secondTitle->empty());
	EXPECT_EQ(*secondTitle, vlcStatus().songTitle());

	// The play/pause key pauses from its state 1 and plays from its state 0; the play
	// key's state follows VLC.
	ASSERT_TRUE(mDeck.settle());
	from = mDeck.mark();
	mDeck.press(kPlayPause, "playpause", {{"state", 1}});
	ASSERT_TRUE(mDeck.waitFor(setState("play", 0), from, kPollWait));
	EXPECT_NE(vlcStatus().playState(), Playing);

	ASSERT_TRUE(mDeck.settle());
	from = mDeck.mark();
	mDeck.press(kPlayPause, "playpause", {{"state", 0}});
	ASSERT_TRUE(mDeck.waitFor(setState("play", 1), from, kPollWait));
	EXPECT_EQ(vlcStatus().playState(), Playing);
}

// Play and pause keys set to only play or only pause do so whatever VLC does now: pressed twice,
// VLC stays as the first press left it.
TEST_F(LaunchedPluginWithRealVlcTest, ForcedPlayAndPauseDoNotToggle)
{
	std::size_t from = mDeck.mark();
	mDeck.appear(kPlay, "play");
	mDeck.openInspector(kPlay, "play");
	sendSettings(mVlcPassword);
	ASSERT_TRUE(mDeck.waitFor(stateMessage("play", kConnected), from, kPollWait));
	struct Case
	{
		const char* action;
		const char* mode;
		bool playing;
	};
	const Case cases[] = {
		{kPause, "pause", false},
		{kPause, "pause", false},
		{kPlay, "play", true},
		{kPlay, "play", true},
	};
	for (const Case& c : cases)
	{
		from = mDeck.mark();
		mDeck.press(c.action, "forced", {{"settings", {{"pressMode", c.mode}}}});
		ASSERT_TRUE(mDeck.waitFor(setState("play", c.playing ? 1 : 0), from, kPollWait)) << c.mode;
		EXPECT_TRUE(pollUntil([&]() { return (vlcStatus().playState() == Playing) == c.playing; }, 5s)) << c.mode;
		// The follow-up status has come and gone: VLC stays.
		std::this_thread::sleep_for(500ms);
		EXPECT_EQ(vlcStatus().playState() == Playing, c.playing) << c.mode;
	}
}

// The volume changed elsewhere just before the mute: the unmute gives back that volume, not the
// one the plugin last polled.
TEST_F(LaunchedPluginWithRealVlcTest, MuteGivesBackTheVolumeVlcHadWhenItWasPressed)
{
	std::size_t from = mDeck.mark();
	mDeck.appear(kMute, "mute");
	mDeck.openInspector(kMute, "mute");
	sendSettings(mVlcPassword);
	ASSERT_TRUE(mDeck.waitFor(stateMessage("mute", kConnected), from, kPollWait));
	VlcConnectionManager client;
	mVlc->configure(client);
	json answer;
	ASSERT_TRUE(client.sendVolume(256, answer));
	ASSERT_TRUE(pollUntil([&]() { return vlcStatus().volume() == 256; }, 5s));
	from = mDeck.mark();
	mDeck.press(kMute, "mute");
	ASSERT_TRUE(pollUntil([&]() { return vlcStatus().volume() == 0; }, 5s));
	mDeck.press(kMute, "mute");
	ASSERT_TRUE(pollUntil([&]() { return vlcStatus().volume() == 256; }, 5s));

	// Elsewhere, less than a poll before the press.
	ASSERT_TRUE(client.sendVolume(100, answer));
	ASSERT_TRUE(pollUntil([&]() { return vlcStatus().volume() == 100; }, 5s));
	mDeck.press(kMute, "mute");
	ASSERT_TRUE(pollUntil([&]() { return vlcStatus().volume() == 0; }, 5s));
	mDeck.press(kMute, "mute");
	ASSERT_TRUE(pollUntil([&]() { return vlcStatus().volume() != 0; }, 5s));
	EXPECT_EQ(vlcStatus().volume(), 100);
}

TEST_F(LaunchedPluginWithRealVlcTest, AWrongPasswordReachesEveryPropertyInspector)
{
	const std::size_t from = mDeck.mark();
	mDeck.appear(kTitle, "title");
	mDeck.openInspector(kTitle, "title");
	mDeck.appear(kPlay, "play");
	mDeck.openInspector(kPlay, "play");
	mDeck.appear(kNext, "next");
	mDeck.openInspector(kNext, "next");
	sendSettings(mVlcPassword + "-wrong");
	for (const char* context : {"next", "play", "title"})
		EXPECT_TRUE(mDeck.waitFor(stateMessage(context, "Authentication to VLC Server failed."), from, 10s)) << context;
	EXPECT_TRUE(mDeck.waitFor(logLine("update status failed: Authentication to VLC Server failed."), from, 10s));
}

TEST_F(LaunchedPluginWithRealVlcTest, StoppingVlcIsReportedAndThenPollingPauses)
{
	std::size_t from = mDeck.mark();
	mDeck.appear(kPlay, "play");
	mDeck.openInspector(kPlay, "play");
	sendSettings(mVlcPassword);
	ASSERT_TRUE(mDeck.waitFor(stateMessage("play", kConnected), from, 10s));

	from = mDeck.mark();
	mVlc.reset();  // ends VLC
	ASSERT_TRUE(mDeck.waitFor(stateMessage("play", "Error connecting to VLC Server."), from, kPollWait));
	const auto logged = mDeck.waitFor(
	    [](const std::string& frame) {
		    return loggedText(frame).rfind("update status failed: Error connecting to VLC Server: ", 0) == 0;
	    },
	    from, 10s);
	EXPECT_TRUE(logged);

	// The fifth failed status request in a row pauses the poll; the first probe comes some
	// 9 seconds after it.
	ASSERT_TRUE(waitForFailedStatusRequests(mDeck, from, 5));
	// A poll that had already begun when the count reached five ends within moments.
	std::this_thread::sleep_for(500ms);
	from = mDeck.mark();
	std::this_thread::sleep_for(4s);  // longer than one tick and its failed request
	EXPECT_EQ(mDeck.framesSince(from), std::vector<std::string>{}) << "polling went on after five failures";
}

namespace
{
// A frame from the plugin about one key: its event, context and payload.
bool isKeyFrame(const std::string& inFrame, const char* inEvent, const std::string& inContext)
{
	const json message = json::parse(inFrame);
	return message.value("event", "") == inEvent && message.value("context", "") == inContext;
}

// The deck as the application shows it after login, before VLC runs.
class DeckBeforeVlcTest : public LaunchedPluginTest
{
protected:
	// Within 10 seconds of VLC answering, at the pace of the paused poll's probes; a moment
	// more for the exchange itself and a busy machine.
	static constexpr std::chrono::milliseconds kRecoveryWait = 12s;

	void appearAndSendSettings()
	{
		const std::size_t from = mDeck.mark();
		for (const auto& [action, context] : kKeys)
			mDeck.appear(action, context);
		ASSERT_TRUE(mDeck.waitFor(getGlobalSettings(kPluginUUID, kDevice), from, 10s));
		mDeck.sendSettings("127.0.0.1", mVlcPort, mVlcPassword);
	}

	// Every key takes its dimmed image, the play keys state 0 and the title key no title.
	void expectOfflineLook(std::size_t inFrom)
	{
		for (const auto& [action, context] : kKeys)
		{
			const std::string key = context;
			EXPECT_TRUE(mDeck.waitFor(
			    [&](const std::string& frame) {
				    return isKeyFrame(frame, "setImage", key) &&
				           json::parse(frame)["payload"].value("image", "").rfind("data:image/png;base64,", 0) == 0;
			    },
			    inFrom, kPollWait))
			    << "no offline image on " << key;
		}
		EXPECT_TRUE(mDeck.waitFor(setState("play", 0), inFrom, kPollWait));
		EXPECT_TRUE(mDeck.waitFor(setState("playpause", 0), inFrom, kPollWait));
		// The keys that show a value of VLC's show none.
		for (const char* context : {"title", "time", "mute", "speed"})
			EXPECT_TRUE(mDeck.waitFor(setTitle(context, ""), inFrom, kPollWait)) << context;
	}

	// The keys show what VLC does, with no key pressed: their own images, the play keys
	// lit, the title key one of VLC's tracks.
	void expectVlcShownWithin(std::size_t inFrom, std::chrono::milliseconds inTime)
	{
		const Clock::time_point deadline = Clock::now() + inTime;
		const auto left = [&]() {
			return std::max(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()), 1ms);
		};
		EXPECT_TRUE(mDeck.waitFor(setState("play", 1), inFrom, left()));
		EXPECT_TRUE(mDeck.waitFor(setState("playpause", 1), inFrom, left()));
		EXPECT_TRUE(mDeck.waitFor(setImage("play", ""), inFrom, left()));
		const std::vector<std::string> titles = mVlc->trackTitles();
		EXPECT_TRUE(mDeck.waitFor(
		    [&](const std::string& frame) {
			    return isKeyFrame(frame, "setTitle", "title") &&
			           std::count(titles.begin(), titles.end(), json::parse(frame)["payload"].value("title", "")) != 0;
		    },
		    inFrom, left()))
		    << "the title key shows none of VLC's tracks";
		// The value keys show their values again.
		for (const char* context : {"time", "mute", "speed"})
		{
			const std::string key = context;
			EXPECT_TRUE(mDeck.waitFor(
			    [&](const std::string& frame) {
				    return isKeyFrame(frame, "setTitle", key) && !json::parse(frame)["payload"].value("title", "").empty();
			    },
			    inFrom, left()))
			    << "no value on " << key;
		}
	}

	void TearDown() override
	{
		LaunchedPluginTest::TearDown();
		if (HasFailure() && mVlc)
			std::cerr << mVlc->report();
	}

	const std::vector<std::pair<const char*, const char*>> kKeys{
	    {kTitle, "title"}, {kPlay, "play"}, {kPlayPause, "playpause"}, {kNext, "next"},
	    {kTime, "time"},   {kMute, "mute"}, {kSpeed, "speed"}};
	const std::string mVlcPort = freePort();
	const std::string mVlcPassword = "e2e-later-vlc";
	std::unique_ptr<RealVlc> mVlc;
};
}

TEST_F(DeckBeforeVlcTest, KeysShowVlcStartedLaterAndAgainAfterItWasKilled)
{
	const Clock::time_point deckStarted = Clock::now();
	std::size_t from = mDeck.mark();
	appearAndSendSettings();
	expectOfflineLook(from);

	// VLC starts 8 seconds after the deck.
	std::this_thread::sleep_until(deckStarted + 8s);
	from = mDeck.mark();
	mVlc = std::make_unique<RealVlc>(mVlcPort, mVlcPassword);
	ASSERT_TRUE(mVlc->ready()) << mVlc->report();
	expectVlcShownWithin(from, kRecoveryWait);

	// VLC is killed: the keys go offline after two failed polls.
	ASSERT_TRUE(mDeck.settle());
	from = mDeck.mark();
	mVlc.reset();
	expectOfflineLook(from);

	// Polling pauses after the fifth failure in a row; VLC then starts again.
	ASSERT_TRUE(waitForFailedStatusRequests(mDeck, from, 5));
	from = mDeck.mark();
	mVlc = std::make_unique<RealVlc>(mVlcPort, mVlcPassword);
	ASSERT_TRUE(mVlc->ready()) << mVlc->report();
	expectVlcShownWithin(from, kRecoveryWait);
}

TEST_F(LaunchedPluginTest, EndsPromptlyWhileAPollWaitsForAStalledVlc)
{
	FakeVlcServer vlc;
	std::size_t from = mDeck.mark();
	mDeck.appear(kPlay, "play");
	mDeck.openInspector(kPlay, "play");
	mDeck.sendSettings("127.0.0.1", vlc.portText(), "password");
	ASSERT_TRUE(mDeck.waitFor(stateMessage("play", kConnected), from, 10s));

	// The next tick's request hangs: VLC has taken it and never answers.
	vlc.setMode(FakeVlcServer::Mode::NeverAnswer);
	const std::size_t requests = vlc.requestCount();
	ASSERT_TRUE(vlc.waitForRequests(requests + 1, 10s));

	const Clock::time_point closed = Clock::now();
	mHost.close();
	ASSERT_TRUE(mPlugin->waitForExit(10s));
	EXPECT_LT(Clock::now() - closed, 2500ms) << "the exit waited for the stalled poll";
	EXPECT_EQ(mPlugin->exitStatus(), 0);
	EXPECT_EQ(mPlugin->standardError(), "");
}

namespace
{
// The dials of the launched plugin against the real VLC: each turn, press and tap must
// change VLC, and the strip must come to show what VLC then reports.
class LaunchedPluginDialsTest : public LaunchedPluginWithRealVlcTest
{
protected:
	void SetUp() override
	{
		LaunchedPluginWithRealVlcTest::SetUp();
		if (HasFatalFailure())
			return;
		mVlc->configure(mClient);
		const std::size_t from = mDeck.mark();
		mDeck.appear(kVolumeDial, "vol");
		mDeck.openInspector(kVolumeDial, "vol");
		mDeck.appear(kSeekDial, "seek");
		sendSettings(mVlcPassword);
		ASSERT_TRUE(mDeck.waitFor(stateMessage("vol", kConnected), from, kPollWait));
	}

	void dial(const char* inEvent, const char* inAction, const std::string& inContext, const json& inExtra = {},
	          const json& inSettings = {})
	{
		mHost.sendText(keyEvent(inEvent, inAction, inContext, kDevice, dialPayload(inExtra, inSettings)));
	}

	// Waits until VLC reports what the test wants, and returns that status.
	VlcStatus vlcShows(const std::function<bool(const VlcStatus&)>& inWanted)
	{
		return waitForStatus(mClient, inWanted, 10s);
	}

	// True once the strip of inContext has shown inValue from frame inFrom on. The value
	// comes as text, or as an object with the text and how to show it.
	bool stripShows(const std::string& inContext, const std::string& inValue, std::size_t inFrom)
	{
		return mDeck
		    .waitFor(
		        [&](const std::string& frame) {
			        const json message = json::parse(frame);
			        if (message.value("event", "") != "setFeedback" || message.value("context", "") != inContext)
				        return false;
			        const json value = message["payload"].value("value", json());
			        return value == inValue || (value.is_object() && value.value("value", json()) == inValue);
		        },
		        inFrom, kPollWait)
		    .has_value();
	}

	VlcConnectionManager mClient;
};
}

TEST_F(LaunchedPluginDialsTest, TheVolumeDialTurnsMutesAndStopsAt200Percent)
{
	json result;
	ASSERT_TRUE(mClient.sendVolume(256, result)) << result;
	ASSERT_TRUE(stripShows("vol", "100 %", 0)) << "the strip never showed VLC's volume";

	// Two ticks of 5 % go as one step of 26 (10 % of 256).
	std::size_t from = mDeck.mark();
	dial("dialRotate", kVolumeDial, "vol", {{"ticks", 2}, {"pressed", false}});
	EXPECT_EQ(vlcShows([](const VlcStatus& s) { return s.volume() == 282; }).volume(), 282);
	EXPECT_TRUE(stripShows("vol", "110 %", from));

	// Near the top, a turn stops at 200 %.
	ASSERT_TRUE(mClient.sendVolume(500, result)) << result;
	from = mDeck.mark();
	ASSERT_TRUE(stripShows("vol", "195 %", from));
	dial("dialRotate", kVolumeDial, "vol", {{"ticks", 3}}, {{"step", 10}});
	EXPECT_EQ(vlcShows([](const VlcStatus& s) { return s.volume() == 512; }).volume(), 512);
	EXPECT_TRUE(stripShows("vol", "200 %", from));

	// A press mutes, a tap on the strip gives the volume back.
	from = mDeck.mark();
	dial("dialDown", kVolumeDial, "vol");
	dial("dialUp", kVolumeDial, "vol");
	EXPECT_EQ(vlcShows([](const VlcStatus& s) { return s.volume() == 0; }).volume(), 0);
	EXPECT_TRUE(stripShows("vol", "0 %", from));
	ASSERT_TRUE(mDeck.settle());
	dial("touchTap", kVolumeDial, "vol", {{"tapPos", {100, 50}}, {"hold", false}});
	EXPECT_EQ(vlcShows([](const VlcStatus& s) { return s.volume() == 512; }).volume(), 512);
}

TEST_F(LaunchedPluginDialsTest, TheSeekDialMovesThroughTheTrackAndPlaysOrPauses)
{
	// Paused at the start of a track, so that the time holds still.
	json result;
	ASSERT_TRUE(mClient.sendPause(result)) << result;
	vlcShows([](const VlcStatus& s) { return s.playState() == Paused; });
	ASSERT_TRUE(mClient.sendGetRequest("/requests/status.json?command=seek&val=0", result)) << result;
	const VlcStatus start = vlcShows([](const VlcStatus& s) { return s.playState() == Paused && s.time() == 0; });
	ASSERT_EQ(start.time(), 0);
	// The tracks differ in length: the strip shows this one's.
	const int length = static_cast<int>(start.length());
	const std::string ofLength = " / " + std::to_string(length / 60) + (length % 60 < 10 ? ":0" : ":") + std::to_string(length % 60);

	std::size_t from = mDeck.mark();
	dial("dialRotate", kSeekDial, "seek", {{"ticks", 3}}, {{"seconds", 4}});
	EXPECT_EQ(vlcShows([](const VlcStatus& s) { return s.time() == 12; }).time(), 12);
	EXPECT_TRUE(stripShows("seek", "0:12" + ofLength, from));

	from = mDeck.mark();
	dial("dialRotate", kSeekDial, "seek", {{"ticks", -1}, {"pressed", true}});
	EXPECT_EQ(vlcShows([](const VlcStatus& s) { return s.time() == 7; }).time(), 7);
	EXPECT_TRUE(stripShows("seek", "0:07" + ofLength, from));

	// A press plays; the strip then counts on by itself.
	from = mDeck.mark();
	dial("dialDown", kSeekDial, "seek");
	EXPECT_EQ(vlcShows([](const VlcStatus& s) { return s.playState() == Playing; }).playState(), Playing);
	EXPECT_TRUE(stripShows("seek", "0:09" + ofLength, from));
}
