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
const char* const kConnected = "Connection Successful";
// A poll comes 3 seconds after the previous one ended; VLC may take a moment to act.
const std::chrono::milliseconds kPollWait = 15s;

// The plugin executable started as the Stream Deck application starts it, connected to
// the test's StreamDeckHost. Ends it by closing the connection, as the application does.
class PluginProcessTest : public ::testing::Test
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

	void appear(const std::string& inAction, const std::string& inContext)
	{
		mHost.sendText(keyEvent("willAppear", inAction, inContext, kDevice));
	}

	void press(const std::string& inAction, const std::string& inContext, const json& inPayload = json::object())
	{
		mHost.sendText(keyEvent("keyDown", inAction, inContext, kDevice, inPayload));
	}

	// The first frame from inFrom on that the predicate accepts, waiting up to inTimeout.
	std::optional<std::string> waitFor(const StreamDeckHost::Predicate& inPredicate, std::size_t inFrom,
	                                   std::chrono::milliseconds inTimeout = kPollWait)
	{
		return mHost.waitForFrame(inPredicate, inFrom, inTimeout);
	}

	std::optional<std::string> waitFor(const std::string& inFrame, std::size_t inFrom,
	                                   std::chrono::milliseconds inTimeout = kPollWait)
	{
		return waitFor([&](const std::string& frame) { return frame == inFrame; }, inFrom, inTimeout);
	}

	// Every frame received so far, once the plugin has handled every event sent before.
	std::size_t settle()
	{
		const std::string device = "sync-" + std::to_string(++mBarriers);
		const std::size_t from = mark();
		mHost.sendText(deviceDidConnect(device));
		EXPECT_TRUE(waitFor(logLine("device did connect: " + device), from, 10s));
		return mark();
	}

	std::size_t mark() const { return mHost.frames().size(); }

	StreamDeckHost mHost;
	std::unique_ptr<ChildProcess> mPlugin;
	int mBarriers = 0;
};

class PluginWithRealVlcTest : public PluginProcessTest
{
protected:
	void SetUp() override
	{
		ASSERT_TRUE(mVlc->ready()) << mVlc->report();
		mVlcHost = mVlc->host();
		mVlcPort = mVlc->port();
		mVlcPassword = mVlc->password();
		PluginProcessTest::SetUp();
	}

	void TearDown() override
	{
		PluginProcessTest::TearDown();
		// One test ends VLC on purpose.
		if (HasFailure() && mVlc)
			std::cerr << mVlc->report();
	}

	void sendSettings(const std::string& inPassword)
	{
		mHost.sendText(globalSettings(mVlcHost, mVlcPort, inPassword));
	}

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
		const auto frame = waitFor(
		    [&](const std::string& frame) {
			    json message = json::parse(frame);
			    return message.value("event", "") == "setTitle" && message.value("context", "") == inContext &&
			           message["payload"].value("title", "") != inOtherThan;
		    },
		    inFrom);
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

TEST_F(PluginWithRealVlcTest, KeysFollowTheRealPlayer)
{
	std::size_t from = mark();
	appear("com.brisko.vlc.title", "title");
	appear("com.brisko.vlc.play", "play");
	appear("com.brisko.vlc.playpause", "playpause");
	appear("com.brisko.vlc.next", "next");
	ASSERT_TRUE(waitFor(getGlobalSettings(kPluginUUID, kDevice), from, 10s));

	sendSettings(mVlcPassword);
	for (const char* context : {"next", "play", "playpause", "title"})
		EXPECT_TRUE(waitFor(stateMessage(context, kConnected), from)) << context;

	// The title key shows the track that VLC plays.
	const std::optional<std::string> firstTitle = nextTitle("title", from, "");
	ASSERT_TRUE(firstTitle);
	EXPECT_EQ(*firstTitle, vlcStatus().songTitle());

	// Next moves VLC on, and the title key follows.
	from = mark();
	press("com.brisko.vlc.next", "next");
	const std::optional<std::string> secondTitle = nextTitle("title", from, *firstTitle);
	ASSERT_TRUE(secondTitle) << "the title stayed " << *firstTitle;
	EXPECT_FALSE(secondTitle->empty());
	EXPECT_EQ(*secondTitle, vlcStatus().songTitle());

	// The play/pause key pauses from its state 1 and plays from its state 0; the play
	// key's state follows VLC.
	from = settle();
	press("com.brisko.vlc.playpause", "playpause", {{"state", 1}});
	ASSERT_TRUE(waitFor(setState("play", 0), from));
	EXPECT_NE(vlcStatus().playState(), Playing);

	from = settle();
	press("com.brisko.vlc.playpause", "playpause", {{"state", 0}});
	ASSERT_TRUE(waitFor(setState("play", 1), from));
	EXPECT_EQ(vlcStatus().playState(), Playing);
}

TEST_F(PluginWithRealVlcTest, AWrongPasswordReachesEveryPropertyInspector)
{
	const std::size_t from = mark();
	appear("com.brisko.vlc.title", "title");
	appear("com.brisko.vlc.play", "play");
	appear("com.brisko.vlc.next", "next");
	sendSettings(mVlcPassword + "-wrong");
	for (const char* context : {"next", "play", "title"})
		EXPECT_TRUE(waitFor(stateMessage(context, "Authentication to VLC Server failed."), from, 10s)) << context;
	EXPECT_TRUE(waitFor(logLine("update status failed: Authentication to VLC Server failed."), from, 10s));
}

TEST_F(PluginWithRealVlcTest, StoppingVlcIsReportedAndThenPollingPauses)
{
	std::size_t from = mark();
	appear("com.brisko.vlc.play", "play");
	sendSettings(mVlcPassword);
	ASSERT_TRUE(waitFor(stateMessage("play", kConnected), from, 10s));

	from = mark();
	mVlc.reset();  // ends VLC
	ASSERT_TRUE(waitFor(stateMessage("play", "Error connecting to VLC Server."), from));
	const auto logged = waitFor(
	    [](const std::string& frame) {
		    return loggedText(frame).rfind("update status failed: Error connecting to VLC Server: ", 0) == 0;
	    },
	    from, 10s);
	EXPECT_TRUE(logged);

	// Failed settings refreshes count like failed polls: four of them take the count to
	// five without waiting for four more ticks.
	for (int refresh = 0; refresh < 4; ++refresh)
		sendSettings(mVlcPassword);
	settle();
	// A poll that had already begun when the count reached five ends within moments.
	std::this_thread::sleep_for(500ms);
	from = mark();
	std::this_thread::sleep_for(4s);  // longer than one tick and its failed request
	std::vector<std::string> after = mHost.frames();
	after.erase(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(from));
	EXPECT_EQ(after, std::vector<std::string>{}) << "polling went on after five failures";
}

TEST_F(PluginProcessTest, EndsPromptlyWhileAPollWaitsForAStalledVlc)
{
	FakeVlcServer vlc;
	std::size_t from = mark();
	appear("com.brisko.vlc.play", "play");
	mHost.sendText(globalSettings("127.0.0.1", vlc.portText(), "password"));
	ASSERT_TRUE(waitFor(stateMessage("play", kConnected), from, 10s));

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
