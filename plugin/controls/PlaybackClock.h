#pragma once

#include <chrono>

class VlcStatus;

// The playback time between two polls: the last polled time, counted on at the playback rate
// while VLC plays, so that a time key can tick every second without asking VLC.
//
//     PlaybackClock clock;
//     clock.sync(status, std::chrono::steady_clock::now());      // after every poll
//     TimeText::forMode(mode, clock.timeAt(std::chrono::steady_clock::now()), clock.length());
class PlaybackClock
{
public:
	using TimePoint = std::chrono::steady_clock::time_point;

	void sync(const VlcStatus& inStatus, TimePoint inPolledAt);
	void sync(double inTime, double inLength, double inRate, bool inPlaying, TimePoint inPolledAt);

	// The time to show at inNow: never before the polled time, never past the length of an item
	// that has one, and counted on for at most kLongestCountOn after the poll, so that a VLC that
	// stopped answering does not seem to play on.
	double timeAt(TimePoint inNow) const;
	double length() const { return mLength; }

	static constexpr std::chrono::seconds kLongestCountOn{10};

private:
	double mTime = 0;
	double mLength = 0;
	double mRate = 1;
	bool mPlaying = false;
	TimePoint mPolledAt{};
};
