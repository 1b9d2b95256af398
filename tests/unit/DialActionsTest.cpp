#include <gtest/gtest.h>

#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "plugin/controls/DialActions.h"
#include "plugin/controls/DialTicks.h"

using nlohmann::json;

namespace
{
// The seek strip's value: the time text at a font size.
json timeText(const char* inText, int inSize)
{
	return {{"value", inText}, {"font", {{"size", inSize}}}};
}
}

TEST(DialActions, AStepSettingIsAWholeNumberInItsRangeOrTheDefault)
{
	struct Case { const char* what; json settings; int expected; };
	const Case cases[] = {
		{"no settings", json(), 5},
		{"no such member", {{"other", 9}}, 5},
		{"a number", {{"step", 12}}, 12},
		{"text, as a settings page sends it", {{"step", "12"}}, 12},
		{"the smallest", {{"step", 1}}, 1},
		{"the largest", {{"step", 100}}, 100},
		{"0 would do nothing", {{"step", 0}}, 5},
		{"negative would turn the dial round", {{"step", -3}}, 5},
		{"past the largest", {{"step", 101}}, 5},
		{"a fraction", {{"step", 2.5}}, 5},
		{"a whole number written as a float", {{"step", 4.0}}, 4},
		{"text with more after the number", {{"step", "7 %"}}, 5},
		{"text that is no number", {{"step", "loud"}}, 5},
		{"empty text", {{"step", ""}}, 5},
		{"huge text", {{"step", "1e400"}}, 5},
		{"true", {{"step", true}}, 5},
		{"an object", {{"step", {{"value", 3}}}}, 5},
	};
	for (const Case& c : cases)
		EXPECT_EQ(DialActions::stepSetting(c.settings, "step", 5, 100), c.expected) << c.what;
}

TEST(DialActions, AVolumeTurnIsARelativeStepUnlessItWouldLeaveVlcsScale)
{
	struct Case { const char* what; int percent; int lastVolume; bool absolute; int value; };
	const Case cases[] = {
		{"one tick of 5 % up", 5, 256, false, 13},
		{"one tick of 5 % down", -5, 256, false, -13},
		{"a burst of three ticks, as one step", 15, 256, false, 38},
		{"up to the top exactly", 5, 499, false, 13},
		{"past the top: the top", 5, 500, true, 512},
		{"at the top already", 5, 512, true, 512},
		{"far past the top", 1000, 0, true, 512},
		{"down to 0 exactly", -5, 13, false, -13},
		{"past 0: 0", -5, 12, true, 0},
		{"turned down from above the top: the top", -5, 600, true, 512},
	};
	for (const Case& c : cases)
	{
		const DialActions::VolumeChange change = DialActions::volumeChange(c.percent, c.lastVolume);
		EXPECT_EQ(change.absolute, c.absolute) << c.what;
		EXPECT_EQ(change.value, c.value) << c.what;
	}
}

TEST(DialActions, ASeekTurnIsARelativeStepUnlessItWouldGoBeforeTheStart)
{
	struct Case { const char* what; int seconds; double time; bool absolute; int value; };
	const Case cases[] = {
		{"forwards", 5, 12, false, 5},
		{"back", -5, 12, false, -5},
		{"back to the start exactly", -12, 12, false, -12},
		{"back past the start: the start", -5, 3.5, true, 0},
		{"forwards past the end: VLC moves on", 60, 12, false, 60},
		{"no time known", -5, std::numeric_limits<double>::quiet_NaN(), false, -5},
	};
	for (const Case& c : cases)
	{
		const DialActions::Change change = DialActions::seekChange(c.seconds, c.time);
		EXPECT_EQ(change.absolute, c.absolute) << c.what;
		EXPECT_EQ(change.value, c.value) << c.what;
	}
}

TEST(DialActions, TheStripsShowTheTitleTheValueAndTheBar)
{
	struct Case { const char* what; json strip; json expected; };
	const Case cases[] = {
		{"volume 100 %: half the bar, which spans 0 to 200 %", DialActions::volumeStrip(256),
		 {{"indicator", {{"value", 50}}}, {"title", "Volume"}, {"value", "100 %"}}},
		{"volume 0", DialActions::volumeStrip(0), {{"indicator", {{"value", 0}}}, {"title", "Volume"}, {"value", "0 %"}}},
		{"volume 200 %", DialActions::volumeStrip(512),
		 {{"indicator", {{"value", 100}}}, {"title", "Volume"}, {"value", "200 %"}}},
		{"volume reported above the top: a full bar", DialActions::volumeStrip(700),
		 {{"indicator", {{"value", 100}}}, {"title", "Volume"}, {"value", "273 %"}}},
		{"volume below 0", DialActions::volumeStrip(-4), {{"indicator", {{"value", 0}}}, {"title", "Volume"}, {"value", "0 %"}}},
		{"a quarter through", DialActions::seekStrip(61.7, 245),
		 {{"indicator", {{"value", 24}}}, {"title", "Position"}, {"value", timeText("1:01 / 4:05", 16)}}},
		{"the bar counts the whole seconds shown", DialActions::seekStrip(8.9, 20),
		 {{"indicator", {{"value", 40}}}, {"title", "Position"}, {"value", timeText("0:08 / 0:20", 16)}}},
		{"at the end", DialActions::seekStrip(245, 245),
		 {{"indicator", {{"value", 100}}}, {"title", "Position"}, {"value", timeText("4:05 / 4:05", 16)}}},
		{"an hour long", DialActions::seekStrip(3725, 7200),
		 {{"indicator", {{"value", 51}}}, {"title", "Position"}, {"value", timeText("1:02:05 / 2:00:00", 11)}}},
		{"a live stream has no length", DialActions::seekStrip(75, 0),
		 {{"indicator", {{"value", 0}}}, {"title", "Position"}, {"value", timeText("1:15 / --:--", 11)}}},
		{"nothing loaded", DialActions::seekStrip(0, -1),
		 {{"indicator", {{"value", 0}}}, {"title", "Position"}, {"value", timeText("0:00 / --:--", 11)}}},
		{"a time past the length", DialActions::seekStrip(300, 245),
		 {{"indicator", {{"value", 100}}}, {"title", "Position"}, {"value", timeText("5:00 / 4:05", 16)}}},
	};
	for (const Case& c : cases)
		EXPECT_EQ(c.strip, c.expected) << c.what;
}

TEST(DialTicks, TurnsThatComeWhileARequestIsUnderWayGoAsOneRequestAfterIt)
{
	DialTicks ticks;
	EXPECT_TRUE(ticks.add(5)) << "the first turn starts a request";
	EXPECT_FALSE(ticks.add(5)) << "queued behind it, nothing more to start";
	EXPECT_EQ(ticks.take(), 10) << "the request takes both";
	EXPECT_FALSE(ticks.add(-5));
	EXPECT_FALSE(ticks.add(15));
	EXPECT_FALSE(ticks.add(5));
	EXPECT_TRUE(ticks.finish()) << "turns came while it ran: one more request";
	EXPECT_EQ(ticks.take(), 15);
	EXPECT_FALSE(ticks.finish()) << "nothing came: the dial is idle";
	EXPECT_TRUE(ticks.add(5)) << "and the next turn starts a request again";
}

TEST(DialTicks, TurnsThatCancelOutEndTheBurst)
{
	DialTicks ticks;
	EXPECT_TRUE(ticks.add(5));
	EXPECT_EQ(ticks.take(), 5);
	EXPECT_FALSE(ticks.add(5));
	EXPECT_FALSE(ticks.add(-5));
	EXPECT_FALSE(ticks.finish()) << "back where it was: nothing to send";
	EXPECT_TRUE(ticks.add(1));
}

TEST(DialTicks, ADroppedRequestForgetsItsTurnsAndFreesTheDial)
{
	DialTicks ticks;
	EXPECT_TRUE(ticks.add(5));
	EXPECT_FALSE(ticks.add(5));
	ticks.reset();
	EXPECT_TRUE(ticks.add(3)) << "a new request, not one waiting for the dropped one";
	EXPECT_EQ(ticks.take(), 3);
}

TEST(DialTicks, AHugeBurstSaturatesInsteadOfWrappingRound)
{
	DialTicks ticks;
	ticks.add(std::numeric_limits<int>::max());
	ticks.add(std::numeric_limits<int>::max());
	EXPECT_EQ(ticks.take(), std::numeric_limits<int>::max());
	ticks.add(std::numeric_limits<int>::min());
	ticks.add(-1);
	EXPECT_EQ(ticks.take(), std::numeric_limits<int>::min());
}

// The track dial's settings and strip: what it moves through, and what it shows of the tracks
// of the item, by the dial's kind.
TEST(DialActions, TheTrackDialReadsItsKindAndShowsTheChosenTrackOfIt)
{
	EXPECT_EQ(DialSettings::read({{"tracks", "subtitles"}}).tracks, VlcTrackType::Subtitle);
	for (const json& other : {json(), json::object(), json{{"tracks", "audio"}}, json{{"tracks", "video"}},
	                          json{{"tracks", 1}}, json{{"tracks", "Subtitles"}}})
		EXPECT_EQ(DialSettings::read(other).tracks, VlcTrackType::Audio) << other;

	const auto stateWith = [](const json& inCategories) {
		PlayerView::State state;
		state.known = true;
		state.status = VlcStatus(json{{"information", {{"category", inCategories}}}});
		return state;
	};
	const json tracks = {
		{"Stream 3", {{"Type", "Audio"}, {"Codec", "Vorbis"}}},
		{"Stream 5", {{"Type", "Subtitle"}, {"Description", "Director's commentary, spoken slowly"}}}};
	const DialSettings audio;
	const DialSettings subtitles{VlcTrackType::Subtitle};
	PlayerView::State gone = stateWith(tracks);
	gone.audioTrack = 9;
	struct Case
	{
		const char* what;
		json strip;
		json expected;
	};
	const Case cases[] = {
		{"VLC's first audio track, by its codec", DialActions::trackStripOf(stateWith(tracks), audio, {}),
		 {{"indicator", {{"value", 100}}}, {"title", "Vorbis"}, {"value", "1 / 1"}}},
		{"subtitles off", DialActions::trackStripOf(stateWith(tracks), subtitles, {}),
		 {{"indicator", {{"value", 0}}}, {"title", "Off"}, {"value", "\u2013 / 1"}}},
		{"a track VLC no longer lists", DialActions::trackStripOf(gone, audio, {}),
		 {{"indicator", {{"value", 0}}}, {"title", "trackDial.audio"}, {"value", "\u2013 / 1"}}},
		{"no tracks of the kind", DialActions::trackStripOf(stateWith(json::object()), subtitles, {}),
		 {{"indicator", {{"value", 0}}}, {"title", "trackDial.subtitles"}, {"value", ""}}},
		{"offline", DialActions::offlineTrackStrip(audio),
		 {{"indicator", {{"value", 0}}}, {"title", "trackDial.audio"}, {"value", ""}}},
	};
	for (const Case& c : cases)
		EXPECT_EQ(c.strip, c.expected) << c.what;

	PlayerView::State chosen = stateWith(tracks);
	chosen.subtitleTrack = 5;
	EXPECT_EQ(DialActions::trackStripOf(chosen, subtitles, {})["title"], "Director's commen\u2026")
	    << "a long name cut as the playlist's names are";
}

TEST(DialActions, TheDelayStripShowsTheDelayAndABarAroundZero)
{
	struct Case { const char* what; json strip; json expected; };
	const Case cases[] = {
		{"no delay: half the bar", DialActions::delayStrip(false, 0),
		 {{"indicator", {{"value", 50}}}, {"title", "delayDial.subtitles"}, {"value", "0 s"}}},
		{"half a second later", DialActions::delayStrip(false, 0.5),
		 {{"indicator", {{"value", 63}}}, {"title", "delayDial.subtitles"}, {"value", "+0.50 s"}}},
		{"a second earlier, the sound", DialActions::delayStrip(true, -1),
		 {{"indicator", {{"value", 25}}}, {"title", "delayDial.audio"}, {"value", "-1.00 s"}}},
		{"beyond the bar's reach", DialActions::delayStrip(true, -30),
		 {{"indicator", {{"value", 0}}}, {"title", "delayDial.audio"}, {"value", "-30.00 s"}}},
		{"offline", DialActions::offlineDelayStrip(DialSettings{}),
		 {{"indicator", {{"value", 0}}}, {"title", "delayDial.subtitles"}, {"value", ""}}},
	};
	for (const Case& c : cases)
		EXPECT_EQ(c.strip, c.expected) << c.what;
	EXPECT_TRUE(DialSettings::read({{"delay", "audio"}}).audioDelay);
	EXPECT_FALSE(DialSettings::read({{"delay", "Audio"}}).audioDelay);
}

// The chapter dial on a view of its own: turns move the highlight (held to the first and the
// last), the strip shows it, a press plays it; after the browse time the strip shows where VLC
// stands and a press asks for the status alone.
TEST(DialActions, TheChapterDialBrowsesTheChaptersAndPlaysTheOneShown)
{
	PlayerView::TimePoint now{};
	PlayerView view([&now]() { return now; });
	const json chapters = {{"information", {{"chapter", 1}, {"chapters", {0, 1, 2, 3}}, {"title", 0}, {"titles", {0}}}}};
	view.show(VlcStatus(chapters), now);
	const DialSettings dial;
	const auto strip = [&]() { return view.read([&](const PlayerView::State& s) { return DialActions::chapterStripOf(s, dial, now); }); };
	const auto shows = [](const char* inValue, int inBar) {
		return json{{"indicator", {{"value", inBar}}}, {"title", "chapterDial.chapters"}, {"value", inValue}};
	};
	EXPECT_EQ(strip(), shows("2 / 4", 50));
	EXPECT_EQ(DialActions::browseChapters(1, view, dial), nullptr) << "a turn asks nothing of VLC";
	EXPECT_EQ(strip(), shows("3 / 4", 75));
	DialActions::browseChapters(5, view, dial);
	EXPECT_EQ(strip(), shows("4 / 4", 100)) << "held to the last";
	DialActions::browseChapters(-9, view, dial);
	EXPECT_EQ(strip(), shows("1 / 4", 25)) << "held to the first";

	// What a press sends is the plugin test's concern (VlcStreamDeckPluginDials).
	EXPECT_STREQ(DialActions::playBrowsedChapter(view, dial).label, "chapter dial");
	EXPECT_EQ(strip(), shows("2 / 4", 50)) << "the highlight is gone once chosen";

	DialActions::browseChapters(1, view, dial);
	now += DialActions::kBrowseTime;
	EXPECT_EQ(strip(), shows("2 / 4", 50)) << "the browse time is over";

	// Titles: a disc of one title has none to move through.
	const DialSettings titles = DialSettings::read({{"browse", "titles"}});
	EXPECT_TRUE(titles.titles);
	EXPECT_EQ(view.read([&](const PlayerView::State& s) { return DialActions::chapterStripOf(s, titles, now); }),
	          (json{{"indicator", {{"value", 0}}}, {"title", "chapterDial.titles"}, {"value", ""}}));
	EXPECT_EQ(DialActions::offlineChapterStrip(dial),
	          (json{{"indicator", {{"value", 0}}}, {"title", "chapterDial.chapters"}, {"value", ""}}));
}

TEST(DialActions, TheEqualizerDialShowsThePresetSetOrThePreampAndReadsWhatItsTurnsMove)
{
	EXPECT_TRUE(DialSettings::read({{"turns", "preamp"}}).turnsPreamp);
	for (const json& other : {json(), json{{"turns", "presets"}}, json{{"turns", "Preamp"}}, json{{"turns", true}}})
		EXPECT_FALSE(DialSettings::read(other).turnsPreamp) << other;

	const auto stateWith = [](const json& inEqualizer) {
		PlayerView::State state;
		state.known = true;
		state.status = VlcStatus(json{{"equalizer", inEqualizer}});
		return state;
	};
	json rock = {{"preamp", 3.5}, {"bands", json::object()}};
	const double gains[] = {8, 4.8, -5.18, -8, -3.18, 4, 8.8, 11.2, 11.2, 11.2};
	for (int band = 0; band < 10; ++band)
		rock["bands"]["band id=\"" + std::to_string(band) + "\""] = gains[band];
	json custom = rock;
	custom["bands"]["band id=\"9\""] = -20;
	const DialSettings presets;
	DialSettings preamp;
	preamp.turnsPreamp = true;
	const auto strip = [](const char* inTitle, const char* inValue, int inBar) {
		return json{{"indicator", {{"value", inBar}}}, {"title", inTitle}, {"value", inValue}};
	};
	struct Case
	{
		const char* what;
		json strip;
		json expected;
	};
	const Case cases[] = {
		{"the preset set", DialActions::equalizerStripOf(stateWith(rock), presets, {}), strip("Rock", "14 / 18", 77)},
		{"bands of no preset", DialActions::equalizerStripOf(stateWith(custom), presets, {}),
		 strip("Custom", "\u2013 / 18", 0)},
		{"off", DialActions::equalizerStripOf(stateWith(json::array()), presets, {}), strip("Equalizer", "Off", 0)},
		{"the preamp", DialActions::equalizerStripOf(stateWith(rock), preamp, {}), strip("Preamp", "+3.5 dB", 59)},
		{"the preamp, off", DialActions::equalizerStripOf(stateWith(json::array()), preamp, {}),
		 strip("Preamp", "Off", 50)},
		{"the preamp at the bottom", DialActions::equalizerStripOf(stateWith({{"preamp", -20}}), preamp, {}),
		 strip("Preamp", "-20 dB", 0)},
		{"offline", DialActions::offlineEqualizerStrip(presets), strip("Equalizer", "", 0)},
	};
	for (const Case& c : cases)
		EXPECT_EQ(c.strip, c.expected) << c.what;
}
