#include <gtest/gtest.h>

#include <chrono>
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
#include "PluginFrames.h"
#include "PluginLaunch.h"
#include "RealVlc.h"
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
	mDeck.appear(kPlay, "play");
	mDeck.appear(kPlayPause, "playpause");
	mDeck.appear(kNext, "next");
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

TEST_F(LaunchedPluginWithRealVlcTest, AWrongPasswordReachesEveryPropertyInspector)
{
	const std::size_t from = mDeck.mark();
	mDeck.appear(kTitle, "title");
	mDeck.appear(kPlay, "play");
	mDeck.appear(kNext, "next");
	sendSettings(mVlcPassword + "-wrong");
	for (const char* context : {"next", "play", "title"})
		EXPECT_TRUE(mDeck.waitFor(stateMessage(context, "Authentication to VLC Server failed."), from, 10s)) << context;
	EXPECT_TRUE(mDeck.waitFor(logLine("update status failed: Authentication to VLC Server failed."), from, 10s));
}

TEST_F(LaunchedPluginWithRealVlcTest, StoppingVlcIsReportedAndThenPollingPauses)
{
	std::size_t from = mDeck.mark();
	mDeck.appear(kPlay, "play");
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

	// Failed settings refreshes count like failed polls: four of them take the count to
	// five without waiting for four more ticks.
	for (int refresh = 0; refresh < 4; ++refresh)
		sendSettings(mVlcPassword);
	ASSERT_TRUE(mDeck.settle());
	// A poll that had already begun when the count reached five ends within moments.
	std::this_thread::sleep_for(500ms);
	from = mDeck.mark();
	std::this_thread::sleep_for(4s);  // longer than one tick and its failed request
	EXPECT_EQ(mDeck.framesSince(from), std::vector<std::string>{}) << "polling went on after five failures";
}

TEST_F(LaunchedPluginTest, EndsPromptlyWhileAPollWaitsForAStalledVlc)
{
	FakeVlcServer vlc;
	std::size_t from = mDeck.mark();
	mDeck.appear(kPlay, "play");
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
