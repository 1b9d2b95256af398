/*
 * Counts presses per key under one mutex: three add() calls return true, false, false, and the
 * take() after them returns 3 and erases the entry.
 */
#include "plugin/players/WaitingPresses.h"

bool WaitingPresses::add(const std::string& inKey, int inTimes)
{
	std::lock_guard<std::mutex> lock(mMutex);
	int& waiting = mWaiting[inKey];
	const bool first = waiting == 0;
	waiting += inTimes;
	return first;
}

int WaitingPresses::take(const std::string& inKey)
{
	std::lock_guard<std::mutex> lock(mMutex);
	const auto found = mWaiting.find(inKey);
	if (found == mWaiting.end())
		return 1;
	const int times = found->second;
	mWaiting.erase(found);
	return times;
}
