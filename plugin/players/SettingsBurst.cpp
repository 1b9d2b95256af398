/*
 * Counts the settings requests still open, so that a group of answers leads to one status request
 * unless the settings change.
 */
#include "plugin/players/SettingsBurst.h"

void SettingsBurst::asked(Clock::time_point inNow)
{
	++mOpenRequests;
	mLastAsked = inNow;
}

bool SettingsBurst::answered(Clock::time_point inNow, bool inChanged, bool inCanRefresh)
{
	if (mOpenRequests > 0 && inNow - mLastAsked > kAnswerWait)
	{
		mOpenRequests = 0;
		mRefreshed = false;
	}
	const bool asked = mOpenRequests > 0;
	// Three requests, then three unchanged answers: true, false, false.
	const bool refresh = inCanRefresh && (!asked || !mRefreshed || inChanged);
	if (asked)
	{
		--mOpenRequests;
		mRefreshed = mRefreshed || refresh;
		// The last open request is answered: the burst is over.
		if (mOpenRequests == 0)
			mRefreshed = false;
	}
	return refresh;
}
