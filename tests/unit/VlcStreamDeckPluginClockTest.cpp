#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ConnectedManager.h"
#include "DeckScript.h"
#include "FakeVlcServer.h"
#include "PluginFrames.h"
#include "plugin/VlcStreamDeckPlugin.h"

using nlohmann::json;
using namespace PluginFrames;
using namespace std::chrono_literals;

// The plugin's one clock, set by the test: the time keys and the seek strips move with it, and
// no test waits real seconds for them.
namespace
{
class TestClock
{
public:
	PlayerView::TimePoint now() const
	{
		std::lock_guard<std::mutex> lock(mMutex);
		return mNow;
	}

	void advance(std::chrono::milliseconds inBy)
	{
		std::lock_guard<std::mutex> lock(mMutex);
		mNow += inBy;
	}

private:
	mutable std::mutex mMutex;
	PlayerView::TimePoint mNow{std::chrono::hours(1)};
};

json seekStrip(int inBar, const char* inTime)
{
	return {{"indicator", {{"value", inBar}}},
	        {"title", "Position"},
	        {"value", {{"value", inTime}, {"font", {{"size", 16}}}}}};
}

class PluginOnATestClock : public testing::Test
{
protected:
	PluginOnATestClock()
	    : plugin(std::make_unique<VlcStreamDeckPlugin>(std::nullopt, 7000, OfflineImages(),
	                                                   [this]() { return clock.now(); })),
	      connected(plugin.get()), deck(connected.host)
	{
		deck.followRequests([this]() { plugin->waitForVlcRequests(); });
		deck.leaveOut(&isDiagnosisMessage);
	}

	~PluginOnATestClock() override
	{
		connected.disconnect();
		plugin.reset();
	}

	// One second of the plugin's clock, as its key clock moves the controls.
	std::vector<std::string> secondsLater(std::chrono::milliseconds inBy)
	{
		clock.advance(inBy);
		const std::size_t from = deck.mark();
		plugin->updateKeyClock();
		return deck.framesSince(from);
	}

	// VLC plays at 0:07 of 0:20; the controls that appeared learn it from the first answer.
	json startPlaying()
	{
		json playing = FakeVlcServer::sampleStatus();
		playing.merge_patch({{"time", 7}, {"length", 20}, {"state", "playing"}});
		vlc.setStatusDocument(playing);
		deck.sendSettings("127.0.0.1", vlc.portText(), "pw");
		return playing;
	}

	TestClock clock;
	FakeVlcServer vlc;
	std::unique_ptr<VlcStreamDeckPlugin> plugin;
	ConnectedManager connected;
	DeckScript deck;
};
}

TEST_F(PluginOnATestClock, TheTimeKeyAndTheSeekStripCountOnTheClock)
{
	ASSERT_TRUE(connected.registered());
	deck.appear(PluginFrames::kTime, "time");
	deck.appear(PluginFrames::kSeekDial, "seek");
	startPlaying();
	ASSERT_TRUE(deck.settle());

	EXPECT_EQ(secondsLater(400ms), std::vector<std::string>{}) << "still 0:07";
	EXPECT_EQ(secondsLater(600ms),
	          (std::vector<std::string>{setTitle("time", "0:08"), setFeedback("seek", seekStrip(40, "0:08 / 0:20"))}));
	EXPECT_EQ(secondsLater(2s),
	          (std::vector<std::string>{setTitle("time", "0:10"), setFeedback("seek", seekStrip(50, "0:10 / 0:20"))}));
	// Counted on for ten seconds at most after VLC's answer, and never past the length.
	EXPECT_EQ(secondsLater(60s),
	          (std::vector<std::string>{setTitle("time", "0:17"), setFeedback("seek", seekStrip(85, "0:17 / 0:20"))}));
	EXPECT_EQ(secondsLater(1s), std::vector<std::string>{});
}

// Between two polls the seek strip counts on by itself while VLC plays; paused, it stays.
TEST_F(PluginOnATestClock, TheSeekStripMovesEverySecondWhileVlcPlays)
{
	ASSERT_TRUE(connected.registered());
	deck.appear(PluginFrames::kSeekDial, "seek");
	const json playing = startPlaying();
	ASSERT_TRUE(deck.settle());

	EXPECT_EQ(secondsLater(1s), std::vector<std::string>{setFeedback("seek", seekStrip(40, "0:08 / 0:20"))});
	EXPECT_EQ(secondsLater(1s), std::vector<std::string>{setFeedback("seek", seekStrip(45, "0:09 / 0:20"))});

	// The next poll brings the pause.
	json paused = playing;
	paused.merge_patch({{"time", 12}, {"state", "paused"}});
	vlc.setStatusDocument(paused);
	const std::size_t polled = deck.mark();
	plugin->UpdateTimer();
	ASSERT_TRUE(deck.waitFor(setFeedback("seek", seekStrip(60, "0:12 / 0:20")), polled));
	ASSERT_TRUE(deck.settle());
	for (int second = 0; second < 3; ++second)
		EXPECT_EQ(secondsLater(1s), std::vector<std::string>{}) << "paused, second " << second;
}
