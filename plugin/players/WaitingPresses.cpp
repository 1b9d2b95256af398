#include "plugin/players/WaitingPresses.h"

bool WaitingPresses::add(const std::string& inKey)
{
	std::lock_guard<std::mutex> lock(mMutex);
	return ++mWaiting[inKey] == 1;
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
