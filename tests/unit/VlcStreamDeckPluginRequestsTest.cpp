#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ConnectedManager.h"
#include "DeckScript.h"
#include "FakeVlcServer.h"
#include "PluginFrames.h"
#include "ShortWaits.h"
#include "host/ESDUtilities.h"
#include "plugin/VlcStreamDeckPlugin.h"

using namespace PluginFrames;

namespace
{
const char* const kTimedOut = "Error connecting to VLC Server: waiting for the answer timed out after ";

// A plugin object without a timer on a connection manager that talks to a StreamDeckHost,
// with a FakeVlcServer in VLC's place. Host and port of the fake VLC are set, the password
// is not: presses reach VLC, and nothing else asks it for anything. The deck script does
// not follow the plugin's requests: its barriers mark the events handled, no more. The
// follow-up polls' pauses pass at once; the other waits for VLC are the plugin's own unless
// the test gives its own. The plugin's clock is the steady clock, moved on by skip().
class PluginWithFakeVlc
{
public:
	explicit PluginWithFakeVlc(VlcStreamDeckPlugin::Waits inWaits = ShortWaits::instant())
	    : mPlugin(std::make_unique<VlcStreamDeckPlugin>(
	          std::nullopt, 7000, OfflineImages::load(ESDUtilities::GetPluginPath()),
	          [this]() { return std::chrono::steady_clock::now() + std::chrono::milliseconds(mSkipped.load()); },
	          std::move(inWaits))),
	      mConnected(mPlugin.get()), deck(mConnected.host)
	{
		deck.sendSettings("127.0.0.1", mVlc.portText(), "");
	}

	// The plugin goes first, so that nothing it still has in flight meets a gone manager.
	// VLC goes away before it: the request that VLC holds ends at once instead of at the
	// client's time limit, which the plugin would wait for.
	~PluginWithFakeVlc()
	{
		mConnected.disconnect();
		mVlc.setMode(FakeVlcServer::Mode::CloseAtOnce);
		mVlc.hangUp();
		mPlugin.reset();
	}

	// The plugin's clock jumps inBy ahead.
	void skip(std::chrono::milliseconds inBy) { mSkipped += inBy.count(); }

	bool registered() const { return mConnected.registered(); }
	void waitForVlcRequests() { mPlugin->waitForVlcRequests(); }
	StreamDeckHost& host() { return mConnected.host; }
	FakeVlcServer& vlc() { return mVlc; }

	// Waits for every frame of inExpected to arrive in that order from frame inFrom on, other
	// frames between them allowed; false on a missing or misplaced frame.
	bool waitForInOrder(std::size_t inFrom, const std::vector<std::string>& inExpected)
	{
		std::size_t from = inFrom;
		for (const std::string& expected : inExpected)
		{
			if (!host().waitForFrame([&](const std::string& frame) { return frame == expected; }, from))
			{
				ADD_FAILURE() << "missing or out of order: " << expected;
				return false;
			}
			const std::vector<std::string> frames = host().frames();
			from = static_cast<std::size_t>(std::find(frames.begin() + static_cast<std::ptrdiff_t>(from), frames.end(),
			                                          expected) -
			                                frames.begin()) + 1;
		}
		return true;
	}

	std::vector<std::string> vlcTargets() const
	{
		std::vector<std::string> targets;
		for (const std::string& request : mVlc.requests())
		{
			const std::size_t begin = request.find(' ') + 1;
			targets.push_back(request.substr(begin, request.find(' ', begin) - begin));
		}
		return targets;
	}

private:
	std::atomic<std::chrono::milliseconds::rep> mSkipped{0};
	FakeVlcServer mVlc;
	std::unique_ptr<VlcStreamDeckPlugin> mPlugin;
	ConnectedManager mConnected;

public:
	DeckScript deck;
};

bool contains(const std::vector<std::string>& inFrames, const std::string& inFrame)
{
	return std::find(inFrames.begin(), inFrames.end(), inFrame) != inFrames.end();
}

bool anyFailureLogged(const std::vector<std::string>& inFrames)
{
	return std::any_of(inFrames.begin(), inFrames.end(), [](const std::string& frame) {
		return loggedText(frame).find(" failed: ") != std::string::npos;
	});
}
}

TEST(VlcStreamDeckPluginRequests, EventsAreHandledWhileARequestWaitsForVlc)
{
	struct Case
	{
		const char* name;
		std::function<void(PluginWithFakeVlc&)> startRequest;
	};
	const Case cases[] = {
		{"a key press", [](PluginWithFakeVlc& p) { p.deck.press(kNext, "k"); }},
		{"a settings refresh",
		 [](PluginWithFakeVlc& p) { p.deck.sendSettings("127.0.0.1", p.vlc().portText(), "pw"); }},
	};
	for (const Case& c : cases)
	{
		PluginWithFakeVlc plugin;
		ASSERT_TRUE(plugin.registered()) << c.name;
		plugin.deck.appear(kNext, "k");
		plugin.vlc().setMode(FakeVlcServer::Mode::NeverAnswer);
		c.startRequest(plugin);
		ASSERT_TRUE(plugin.vlc().waitForRequests(1)) << c.name;

		// VLC holds the request for the client's whole time limit; a plugin that waited for
		// it would handle these events only after the request had failed.
		plugin.deck.appear(kPrevious, "later");
		plugin.deck.press(kTitle, "t");
		const std::vector<std::string> frames = plugin.deck.framesSince(0);
		EXPECT_TRUE(contains(frames, logLine("will appear for action: com.brisko.vlc.prev"))) << c.name;
		EXPECT_TRUE(contains(frames, logLine("key pressed: com.brisko.vlc.title"))) << c.name;
		EXPECT_FALSE(anyFailureLogged(frames)) << c.name << ": the events waited for the request";
	}
}

TEST(VlcStreamDeckPluginRequests, PressesReachVlcInOrderAndEachAnswerLeavesBeforeTheNextPressEnds)
{
	PluginWithFakeVlc plugin;
	ASSERT_TRUE(plugin.registered());
	plugin.deck.appear(kNext, "k");
	// Each press reads the status, then sends its command (VlcConnectionManager::sendNext).
	plugin.vlc().setNextModes({FakeVlcServer::Mode::Status, FakeVlcServer::Mode::Status, FakeVlcServer::Mode::NeverAnswer});
	plugin.deck.press(kNext, "k");
	plugin.deck.press(kPrevious, "k");
	ASSERT_TRUE(plugin.vlc().waitForRequests(3));
	EXPECT_EQ(plugin.vlcTargets(), (std::vector<std::string>{"/requests/status.json", "/requests/browse.json?command=pl_next",
	                                                         "/requests/status.json"}));

	// The second press is held by VLC: the first one's answer is out all the same.
	const std::vector<std::string> frames = plugin.deck.framesSince(0);
	EXPECT_TRUE(contains(frames, stateMessage("k", kConnected)));
	EXPECT_FALSE(anyFailureLogged(frames));
}

TEST(VlcStreamDeckPluginRequests, PressesPilingUpBehindASilentVlcAreDroppedNotReplayedLate)
{
	// The held press fails after ShortWaits::kExchangeTimeLimit; the plugin's clock, moved on
	// meanwhile, makes those behind it older than the plugin's two seconds.
	PluginWithFakeVlc plugin(ShortWaits::forVlcThatHangs());
	ASSERT_TRUE(plugin.registered());
	plugin.deck.appear(kNext, "k");
	plugin.vlc().setMode(FakeVlcServer::Mode::NeverAnswer);
	plugin.deck.press(kNext, "k1");
	ASSERT_TRUE(plugin.vlc().waitForRequests(1));

	// Every press of a burst waits behind the one that VLC holds: none is dropped for want of room.
	std::vector<std::string> burst;
	for (const char* key : {"k2", "k3", "k4", "k5", "k6"})
		burst.push_back(keyEvent("keyDown", kNext, key, "DEVICE-1"));
	plugin.host().sendTextsTogether(burst);
	ASSERT_TRUE(plugin.deck.settle());
	plugin.skip(VlcStreamDeckPlugin::kMaxRequestWait + std::chrono::milliseconds(1));

	// When the held press has failed, those behind it are older than two seconds.
	std::vector<std::string> expected{logLine(std::string("next failed: ") + kTimedOut + "300 milliseconds")};
	for (const char* key : {"k2", "k3", "k4", "k5", "k6"})
		expected.push_back(logLine(std::string("key press com.brisko.vlc.next on ") + key +
		                           " dropped: it waited more than 2 seconds for VLC"));
	ASSERT_TRUE(plugin.waitForInOrder(0, expected));

	// VLC, back again, gets the next press and only that.
	plugin.vlc().setMode(FakeVlcServer::Mode::Status);
	const std::size_t mark = plugin.host().frames().size();
	plugin.deck.press(kVolumeUp, "k7");
	ASSERT_TRUE(plugin.waitForInOrder(mark, {stateMessage("k", kConnected)}));
	EXPECT_EQ(plugin.vlc().requestCount(), 2u);
}

// A burst in one read: every press reaches VLC, none is dropped; presses of a key that adds up
// and wait together go as one request of their sum, however the burst falls into requests.
TEST(VlcStreamDeckPluginRequests, ABurstReachesVlcWholeWithPressesThatAddUpSummed)
{
	PluginWithFakeVlc plugin;
	ASSERT_TRUE(plugin.registered());
	plugin.deck.appear(kSeekForward, "s");
	ASSERT_TRUE(plugin.deck.settle());
	const std::size_t from = plugin.vlc().requestCount();
	std::vector<std::string> burst;
	const auto add = [&](const char* inAction, const char* inContext, int inTimes) {
		for (int i = 0; i < inTimes; ++i)
			burst.push_back(keyEvent("keyDown", inAction, inContext, "DEVICE-1"));
	};
	add(kVolumeUp, "u", 8);
	add(kSeekForward, "s", 6);
	add(kVolumeDown, "d", 5);
	plugin.host().sendTextsTogether(burst);
	ASSERT_TRUE(plugin.deck.settle());
	plugin.waitForVlcRequests();
	const std::vector<std::string> frames = plugin.deck.framesSince(0);

	struct Sum
	{
		const char* prefix;
		int total = 0;
		int requests = 0;
	};
	Sum volumeUp{"/requests/status.json?command=volume&val=+"};
	Sum volumeDown{"/requests/status.json?command=volume&val=-"};
	Sum seek{"/requests/status.json?command=seek&val=+"};
	int others = 0;
	const std::vector<std::string> targets = plugin.vlcTargets();
	for (std::size_t i = from; i < targets.size(); ++i)
	{
		bool summed = false;
		for (Sum* sum : {&volumeUp, &volumeDown, &seek})
			if (targets[i].rfind(sum->prefix, 0) == 0)
			{
				sum->total += std::stoi(targets[i].substr(std::string(sum->prefix).size()));
				++sum->requests;
				summed = true;
			}
		if (!summed)
			++others;
	}
	EXPECT_EQ(volumeUp.total, 80) << ::testing::PrintToString(targets);
	EXPECT_EQ(volumeDown.total, 50) << ::testing::PrintToString(targets);
	EXPECT_EQ(seek.total, 60) << ::testing::PrintToString(targets);
	EXPECT_LE(volumeUp.requests + volumeDown.requests + seek.requests, 19);
	EXPECT_EQ(others, 0) << ::testing::PrintToString(targets);
	for (const std::string& frame : frames)
		EXPECT_EQ(frame.find("dropped"), std::string::npos) << frame;
}
