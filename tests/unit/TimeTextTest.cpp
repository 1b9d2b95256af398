#include <chrono>
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "player/VlcStatus.h"
#include "plugin/controls/DelayText.h"
#include "plugin/controls/PlaybackClock.h"
#include "plugin/controls/TimeText.h"

using namespace std::chrono_literals;

TEST(TimeText, MinutesBelowAnHourAndHoursFromAnHourOn)
{
	struct Case { double seconds; const char* text; };
	const Case cases[] = {
		{0, "0:00"}, {9.99, "0:09"}, {59, "0:59"}, {60, "1:00"}, {75, "1:15"}, {3599, "59:59"},
		{3600, "1:00:00"}, {3661, "1:01:01"}, {36000 + 59 * 60 + 59, "10:59:59"},
		{-5, "0:00"}, {std::nan(""), "0:00"}, {1e300, "2777:46:40"},
	};
	for (const Case& c : cases)
		EXPECT_EQ(TimeText::format(c.seconds), c.text) << c.seconds;
}

TEST(TimeText, EachModeAndALiveStream)
{
	struct Case { TimeMode mode; double time; double length; const char* text; };
	const Case cases[] = {
		{TimeMode::Elapsed, 61.7, 245, "1:01"},
		{TimeMode::Remaining, 61.2, 245, "-3:04"},  // 183.8 s left, rounded up
		{TimeMode::Remaining, 245, 245, "-0:00"},
		{TimeMode::Remaining, 300, 245, "-0:00"},   // past the end by a late status
		{TimeMode::Remaining, 0, 3725, "-1:02:05"},
		{TimeMode::Total, 12, 245.5, "4:05"},
		{TimeMode::Elapsed, 3600, 0, "1:00:00"},    // live: the time played still counts
		{TimeMode::Remaining, 12, 0, "--:--"},
		{TimeMode::Total, 12, -1, "--:--"},
		{TimeMode::Total, 12, std::nan(""), "--:--"},
	};
	for (const Case& c : cases)
		EXPECT_EQ(TimeText::forMode(c.mode, c.time, c.length), c.text) << c.time << " of " << c.length;
}

TEST(TimeText, ModesByTheirSettingNames)
{
	TimeMode mode = TimeMode::Total;
	EXPECT_TRUE(TimeText::modeFromName("elapsed", mode));
	EXPECT_EQ(mode, TimeMode::Elapsed);
	EXPECT_TRUE(TimeText::modeFromName("remaining", mode));
	EXPECT_EQ(mode, TimeMode::Remaining);
	EXPECT_TRUE(TimeText::modeFromName("total", mode));
	EXPECT_EQ(mode, TimeMode::Total);
	for (const char* other : {"", "Elapsed", "total ", "left"})
		EXPECT_FALSE(TimeText::modeFromName(other, mode)) << other;
	EXPECT_EQ(mode, TimeMode::Total);
}

TEST(PlaybackClock, CountsOnWhilePlayingAtTheRateWithinItsBounds)
{
	const PlaybackClock::TimePoint polled = std::chrono::steady_clock::now();
	struct Case { const char* what; double time; double length; double rate; bool playing; std::chrono::milliseconds after; double shown; };
	const Case cases[] = {
		{"at the poll", 30, 200, 1, true, 0ms, 30},
		{"2.5 s later", 30, 200, 1, true, 2500ms, 32.5},
		{"at double speed", 30, 200, 2, true, 1500ms, 33},
		{"paused", 30, 200, 1, false, 5000ms, 30},
		{"not past the end", 198, 200, 1, true, 5000ms, 200},
		{"a live stream runs on", 30, 0, 1, true, 5000ms, 35},
		{"not beyond ten seconds of silence", 30, 200, 1, true, 60000ms, 40},
		{"a clock read before the poll", 30, 200, 1, true, -3000ms, 30},
		{"a rate that is no number counts as 1", 30, 200, std::nan(""), true, 1000ms, 31},
		{"a rate of 0 counts as 1", 30, 200, 0, true, 1000ms, 31},
	};
	for (const Case& c : cases)
	{
		PlaybackClock clock;
		clock.sync(c.time, c.length, c.rate, c.playing, polled);
		EXPECT_DOUBLE_EQ(clock.timeAt(polled + c.after), c.shown) << c.what;
	}
}

TEST(PlaybackClock, TakesTimeLengthRateAndPlayStateFromAStatus)
{
	const PlaybackClock::TimePoint polled = std::chrono::steady_clock::now();
	PlaybackClock clock;
	clock.sync(VlcStatus({{"state", "playing"}, {"time", 10}, {"length", 20}, {"rate", 1.5}}), polled);
	EXPECT_DOUBLE_EQ(clock.timeAt(polled + 2s), 13);
	EXPECT_DOUBLE_EQ(clock.length(), 20);

	clock.sync(VlcStatus({{"state", "paused"}, {"time", 10}, {"length", 20}}), polled);
	EXPECT_DOUBLE_EQ(clock.timeAt(polled + 2s), 10);
}

// The delay keys' and dial's text, beside the time keys'.
TEST(DelayText, ShowsTheDelayWithItsSignInHundredthsOrThousandths)
{
	struct Case
	{
		double seconds;
		const char* text;
	};
	const Case cases[] = {
		{0, "0 s"},          {0.3, "+0.30 s"},     {-0.25, "-0.25 s"},     {1, "+1.00 s"},
		{-12.5, "-12.50 s"}, {0.125, "+0.125 s"},  {-0.005, "-0.005 s"},   {0.0004, "0 s"},
		{0.1 + 0.2, "+0.30 s"}, {std::nan(""), "0 s"}, {std::numeric_limits<double>::infinity(), "0 s"},
	};
	for (const Case& c : cases)
		EXPECT_EQ(DelayText::format(c.seconds), c.text) << c.seconds;
}

// VLC reports seconds as doubles: a step counts in whole milliseconds, so that 0.1 + 0.2 gives 0.3.
TEST(DelayText, CountsInWholeMilliseconds)
{
	EXPECT_EQ(DelayText::milliseconds(0.1 + 0.2), 300);
	EXPECT_EQ(DelayText::milliseconds(-0.0996), -100);
	EXPECT_EQ(DelayText::milliseconds(std::nan("")), 0);
	EXPECT_EQ(DelayText::seconds(-250), -0.25);
}
