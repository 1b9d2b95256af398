#include <gtest/gtest.h>

#include <algorithm>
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
#include "TestClock.h"
#include "plugin/controls/DialActions.h"
#include "plugin/VlcStreamDeckPlugin.h"

using nlohmann::json;
using namespace PluginFrames;
using namespace std::chrono_literals;

namespace
{
json seekStrip(int inBar, const char* inTime)
{
	return {{"indicator", {{"value", inBar}}},
	        {"title", "Position"},
	        {"value", {{"value", inTime}, {"font", {{"size", 16}}}}}};
}

json playlistStrip(const std::string& inName, const std::string& inValue, int inBar)
{
	return {{"indicator", {{"value", inBar}}}, {"title", inName}, {"value", inValue}};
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

	// A playlist dial on a VLC that plays item 3 of 12 (id 12), its strip shown; the status.
	json showPlaylistDial()
	{
		vlc.setPlaylist(FakeVlcServer::playlistOf(12, 3));
		json playing = FakeVlcServer::sampleStatus();
		playing.merge_patch({{"currentplid", 12}, {"state", "playing"}});
		vlc.setStatusDocument(playing);
		const std::size_t from = deck.mark();
		deck.appear(PluginFrames::kPlaylistDial, "list");
		deck.sendSettings("127.0.0.1", vlc.portText(), "pw");
		EXPECT_TRUE(deck.waitFor(setFeedback("list", playlistStrip("Item 3", "3 / 12", 25)), from));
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

TEST_F(PluginOnATestClock, ThePlaylistDialBrowsesWithoutPlayingPlaysOnAPressAndShowsThePlayingItemAgain)
{
	ASSERT_TRUE(connected.registered());
	showPlaylistDial();
	ASSERT_FALSE(HasFatalFailure());
	// The connection's state for the settings pages may leave after the strip on a slow machine.
	ASSERT_TRUE(deck.settle());

	const auto turn = [this](int inTicks) {
		const std::size_t mark = deck.mark();
		connected.host.sendText(keyEvent("dialRotate", PluginFrames::kPlaylistDial, "list", "DEVICE-1",
		                                 dialPayload({{"ticks", inTicks}})));
		return deck.framesSince(mark);
	};
	const std::size_t asked = vlc.requestCount();
	EXPECT_EQ(turn(2), std::vector<std::string>{setFeedback("list", playlistStrip("Item 5", "5 / 12", 41))});
	EXPECT_EQ(turn(-6), std::vector<std::string>{setFeedback("list", playlistStrip("Item 11", "11 / 12", 91))})
	    << "round from the first to the last";
	EXPECT_EQ(vlc.requestCount(), asked) << "browsing asks nothing of VLC";

	EXPECT_EQ(secondsLater(3s), std::vector<std::string>{});
	EXPECT_EQ(secondsLater(1s), std::vector<std::string>{setFeedback("list", playlistStrip("Item 3", "3 / 12", 25))})
	    << "the playing item again";

	turn(1);
	const std::size_t pressed = vlc.requestCount();
	connected.host.sendText(keyEvent("dialDown", PluginFrames::kPlaylistDial, "list", "DEVICE-1", dialPayload()));
	ASSERT_TRUE(deck.settle());
	std::vector<std::string> targets;
	for (std::size_t i = pressed; i < vlc.requests().size(); ++i)
		targets.push_back(vlc.requests()[i].substr(4, vlc.requests()[i].find(' ', 4) - 4));
	// Playing another item reads the status first (VlcConnectionManager::sendPlayItem).
	ASSERT_GE(targets.size(), 3u);
	EXPECT_EQ(targets[0], "/requests/playlist.json");
	EXPECT_EQ(targets[1], "/requests/status.json");
	EXPECT_EQ(targets[2], "/requests/browse.json?command=pl_play&id=13");
}

// VLC answers a press before it has moved to the item: the strip shows the item pressed at
// once and keeps it while VLC's status still names the item before, then follows VLC again;
// an item VLC never plays gives way to the one that plays after a while.
TEST_F(PluginOnATestClock, ThePlaylistDialShowsTheItemPressedUntilVlcsStatusSaysOtherwise)
{
	ASSERT_TRUE(connected.registered());
	const json playing = showPlaylistDial();
	ASSERT_FALSE(HasFatalFailure());
	ASSERT_TRUE(deck.settle());

	const std::string item3 = setFeedback("list", playlistStrip("Item 3", "3 / 12", 25));
	const std::string item4 = setFeedback("list", playlistStrip("Item 4", "4 / 12", 33));
	// What the strip shows now: the last strip sent, and whether the item before showed since inMark.
	struct Shown
	{
		std::string strip;
		bool before;
	};
	const auto shownSince = [&](std::size_t inMark) {
		Shown shown{"", false};
		const std::vector<std::string> frames = connected.host.frames();
		for (std::size_t i = 0; i < frames.size(); ++i)
		{
			if (json::parse(frames[i]).value("event", "") != "setFeedback")
				continue;
			shown.strip = frames[i];
			shown.before = shown.before || (i >= inMark && frames[i] == item3);
		}
		return shown;
	};
	const auto pressNext = [&]() {
		connected.host.sendText(keyEvent("dialRotate", PluginFrames::kPlaylistDial, "list", "DEVICE-1",
		                                 dialPayload({{"ticks", 1}})));
		EXPECT_TRUE(deck.settle());
		const std::size_t mark = deck.mark();
		connected.host.sendText(keyEvent("dialDown", PluginFrames::kPlaylistDial, "list", "DEVICE-1", dialPayload()));
		EXPECT_TRUE(deck.settle());
		plugin->waitForVlcRequests();
		EXPECT_TRUE(deck.settle());
		return mark;
	};
	const auto pollWith = [&](int inCurrent, std::chrono::milliseconds inLater) {
		secondsLater(inLater);
		json status = playing;
		status["currentplid"] = inCurrent;
		vlc.setStatusDocument(status);
		plugin->UpdateTimer();
		plugin->waitForVlcRequests();
		EXPECT_TRUE(deck.settle());
	};

	// VLC's answer to the press still names item 3: the strip keeps item 4.
	std::size_t mark = pressNext();
	EXPECT_EQ(shownSince(mark).strip, item4);
	pollWith(12, 1s);
	EXPECT_EQ(shownSince(mark).strip, item4) << "VLC has not moved yet";
	pollWith(13, 2s);
	EXPECT_EQ(shownSince(mark).strip, item4) << "VLC plays it";
	EXPECT_FALSE(shownSince(mark).before) << "the item before came back in between";
	pollWith(14, 3s);
	EXPECT_EQ(shownSince(mark).strip, setFeedback("list", playlistStrip("Item 5", "5 / 12", 41)))
	    << "VLC moves on by itself";

	pollWith(12, 1s);
	mark = pressNext();
	pollWith(12, 3s);
	EXPECT_EQ(shownSince(mark).strip, item4);
	pollWith(12, DialActions::kPlayedHold);
	EXPECT_EQ(shownSince(mark).strip, item3) << "VLC never played it";
}

namespace
{
// An item with two audio tracks and one subtitle track, as VLC lists them.
json withTracks()
{
	json playing = FakeVlcServer::sampleStatus();
	playing.merge_patch({{"state", "playing"},
	                     {"information",
	                      {{"category",
	                        {{"Stream 0", {{"Type", "Audio"}, {"Language", "English"}}},
	                         {"Stream 1", {{"Type", "Audio"}, {"Description", "Commentary"}, {"Codec", "Vorbis"}}},
	                         {"Stream 2", {{"Type", "Subtitle"}, {"Language", "English"}}}}}}}});
	return playing;
}

std::string targetOf(const std::string& inRequest)
{
	return inRequest.substr(4, inRequest.find(' ', 4) - 4);
}
}

// Turns move the highlight and ask nothing; a pause of turning of a second and a half on the
// plugin's clock chooses the track, as a press does at once.
TEST_F(PluginOnATestClock, TheTrackDialBrowsesTheTracksAndChoosesOneOnAPressOrAPauseOfTurning)
{
	ASSERT_TRUE(connected.registered());
	vlc.setStatusDocument(withTracks());
	const std::size_t from = deck.mark();
	connected.host.sendText(keyEvent("willAppear", PluginFrames::kTrackDial, "audio", "DEVICE-1", dialPayload()));
	connected.host.sendText(
	    keyEvent("willAppear", PluginFrames::kTrackDial, "subs", "DEVICE-1", dialPayload({}, {{"tracks", "subtitles"}})));
	deck.sendSettings("127.0.0.1", vlc.portText(), "pw");
	ASSERT_TRUE(deck.waitFor(setFeedback("audio", playlistStrip("English", "1 / 2", 50)), from))
	    << "VLC's own choice, its first audio track";
	ASSERT_TRUE(deck.waitFor(setFeedback("subs", playlistStrip("Off", "\u2013 / 1", 0)), from));
	ASSERT_TRUE(deck.settle());

	const auto turn = [this](const char* inContext, int inTicks) {
		const std::size_t mark = deck.mark();
		connected.host.sendText(
		    keyEvent("dialRotate", PluginFrames::kTrackDial, inContext, "DEVICE-1", dialPayload({{"ticks", inTicks}})));
		return deck.framesSince(mark);
	};
	const auto targetsSince = [this](std::size_t inMark) {
		std::vector<std::string> targets;
		const std::vector<std::string> requests = vlc.requests();
		for (std::size_t i = inMark; i < requests.size(); ++i)
			targets.push_back(targetOf(requests[i]));
		return targets;
	};

	std::size_t asked = vlc.requestCount();
	EXPECT_EQ(turn("audio", 1), std::vector<std::string>{setFeedback("audio", playlistStrip("Commentary", "2 / 2", 100))})
	    << "a track without a language by its description";
	EXPECT_EQ(turn("audio", 4), std::vector<std::string>{}) << "round from the last to the first and back";
	secondsLater(1s);
	EXPECT_EQ(targetsSince(asked), std::vector<std::string>{}) << "turns ask nothing of VLC";
	secondsLater(500ms);
	EXPECT_EQ(targetsSince(asked), std::vector<std::string>{"/requests/status.json?command=audio_track&val=1"})
	    << "chosen once the turning rests";
	asked = vlc.requestCount();
	secondsLater(2s);
	EXPECT_EQ(targetsSince(asked), std::vector<std::string>{}) << "chosen once";

	// The subtitles: off, the one track, off again. A press chooses at once.
	EXPECT_EQ(turn("subs", 3), std::vector<std::string>{setFeedback("subs", playlistStrip("English", "1 / 1", 100))});
	asked = vlc.requestCount();
	connected.host.sendText(keyEvent("dialDown", PluginFrames::kTrackDial, "subs", "DEVICE-1", dialPayload()));
	ASSERT_TRUE(deck.settle());
	EXPECT_EQ(targetsSince(asked), std::vector<std::string>{"/requests/status.json?command=subtitle_track&val=2"});
	asked = vlc.requestCount();
	secondsLater(2s);
	connected.host.sendText(keyEvent("dialDown", PluginFrames::kTrackDial, "subs", "DEVICE-1", dialPayload()));
	ASSERT_TRUE(deck.settle());
	EXPECT_EQ(targetsSince(asked), std::vector<std::string>{"/requests/status.json"})
	    << "nothing to choose: a press asks for the status alone";

	// The settings page turns the audio dial to the subtitles.
	const std::size_t changed = deck.mark();
	connected.host.sendText(keyEvent("didReceiveSettings", PluginFrames::kTrackDial, "audio", "DEVICE-1",
	                                 dialPayload({}, {{"tracks", "subtitles"}})));
	EXPECT_EQ(deck.framesSince(changed),
	          std::vector<std::string>{setFeedback("audio", playlistStrip("English", "1 / 1", 100))});
}
