/*
 * Keeps a failure count with the time of the last failure, which decides on polling, apart from
 * the look, so that resume() can restart polling without touching the keys.
 */
#include "plugin/players/ConnectionHealth.h"

ConnectionHealth::ConnectionHealth(Clock::duration inProbeInterval) : mProbeInterval(inProbeInterval)
{
}

bool ConnectionHealth::pollDue(Clock::time_point inNow) const
{
	// With a 7 s interval, a fifth failure at 100 s lets a probe through from 107 s on.
	return !paused() || !mLastFailure || inNow - *mLastFailure >= mProbeInterval;
}

bool ConnectionHealth::paused() const
{
	return mFailures >= kPauseAfterFailures;
}

bool ConnectionHealth::statusFailed(Clock::time_point inNow, bool inRefused)
{
	// Counts no further than needed: a long outage never wraps back to polling.
	if (mFailures < kPauseAfterFailures)
		++mFailures;
	mLastFailure = inNow;
	if (inRefused || mFailures >= kOfflineAfterFailures)
		return show(Look::Offline);
	return false;
}

bool ConnectionHealth::succeeded()
{
	mFailures = 0;
	mLastFailure.reset();
	return show(Look::Online);
}

bool ConnectionHealth::vlcEnded()
{
	// The failure count stays as it is.
	return show(Look::Offline);
}

void ConnectionHealth::resume()
{
	mFailures = 0;
	mLastFailure.reset();
}

bool ConnectionHealth::show(Look inLook)
{
	const bool changed = mLook != inLook;
	mLook = inLook;
	return changed;
}
