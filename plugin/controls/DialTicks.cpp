/*
 * Holds one dial's waiting turns as a sum and a flag, both under one mutex, so that one request at
 * a time is under way: add starts it, take empties the sum, and finish keeps the flag set while
 * more turns wait.
 */
#include "plugin/controls/DialTicks.h"

#include <limits>

namespace
{
// Sums without overflow: a burst that large is far past any end of VLC's scales anyway.
int saturatedSum(int inA, int inB)
{
	const long long sum = static_cast<long long>(inA) + inB;
	if (sum > std::numeric_limits<int>::max())
		return std::numeric_limits<int>::max();
	if (sum < std::numeric_limits<int>::min())
		return std::numeric_limits<int>::min();
	return static_cast<int>(sum);
}
}

bool DialTicks::add(int inAmount)
{
	std::lock_guard<std::mutex> lock(mMutex);
	mAmount = saturatedSum(mAmount, inAmount);
	if (mUnderWay)
		return false;
	mUnderWay = true;
	return true;
}

int DialTicks::take()
{
	std::lock_guard<std::mutex> lock(mMutex);
	const int amount = mAmount;
	mAmount = 0;
	return amount;
}

bool DialTicks::finish()
{
	std::lock_guard<std::mutex> lock(mMutex);
	// Turns that cancel out, such as +2 and -2, sum to 0 and need no further request.
	mUnderWay = mAmount != 0;
	return mUnderWay;
}

void DialTicks::reset()
{
	std::lock_guard<std::mutex> lock(mMutex);
	mAmount = 0;
	mUnderWay = false;
}
