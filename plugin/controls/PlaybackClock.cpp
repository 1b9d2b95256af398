/*
 * Takes each poll as a base point and works later times out from it, changing nothing between
 * syncs.
 */
#include "plugin/controls/PlaybackClock.h"

#include <algorithm>
#include <cmath>

#include "player/VlcStatus.h"

void PlaybackClock::sync(const VlcStatus& inStatus, TimePoint inPolledAt)
{
	sync(inStatus.time(), inStatus.length(), inStatus.rate(), inStatus.playState() == Playing, inPolledAt);
}

void PlaybackClock::sync(double inTime, double inLength, double inRate, bool inPlaying, TimePoint inPolledAt)
{
	mTime = std::isfinite(inTime) ? std::max(inTime, 0.0) : 0.0;
	mLength = std::isfinite(inLength) ? inLength : 0.0;
	mRate = std::isfinite(inRate) && inRate > 0 ? inRate : 1.0;
	mPlaying = inPlaying;
	mPolledAt = inPolledAt;
}

double PlaybackClock::timeAt(TimePoint inNow) const
{
	if (!mPlaying)
		return mTime;
	// An inNow before the poll counts as no time passed. At rate 1.5, a base of 100 s gives 106 s
	// four seconds later and holds at 115 s.
	const auto since = std::clamp<TimePoint::duration>(inNow - mPolledAt, TimePoint::duration::zero(), kLongestCountOn);
	const double time = mTime + std::chrono::duration<double>(since).count() * mRate;
	return mLength > 0 ? std::min(time, mLength) : time;
}
