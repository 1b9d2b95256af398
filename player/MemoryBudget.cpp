#include "player/MemoryBudget.h"

#include <algorithm>
#include <utility>

MemoryBudget::Share::Share(Share&& inOther) noexcept
    : mBudget(std::exchange(inOther.mBudget, nullptr)), mBytes(std::exchange(inOther.mBytes, 0))
{
}

MemoryBudget::Share& MemoryBudget::Share::operator=(Share&& inOther) noexcept
{
	if (this != &inOther)
	{
		giveBack();
		mBudget = std::exchange(inOther.mBudget, nullptr);
		mBytes = std::exchange(inOther.mBytes, 0);
	}
	return *this;
}

MemoryBudget::Share::~Share()
{
	giveBack();
}

void MemoryBudget::Share::shrinkTo(std::uint64_t inBytes)
{
	if (mBudget == nullptr || inBytes >= mBytes)
		return;
	mBudget->giveBack(mBytes - inBytes);
	mBytes = inBytes;
}

void MemoryBudget::Share::giveBack()
{
	if (mBudget != nullptr)
		mBudget->giveBack(mBytes);
	mBudget = nullptr;
	mBytes = 0;
}

MemoryBudget& MemoryBudget::plugin()
{
	static MemoryBudget budget(kPluginBytes);
	return budget;
}

MemoryBudget::Share MemoryBudget::take(std::uint64_t inBytes)
{
	std::lock_guard<std::mutex> lock(mMutex);
	if (inBytes > mBytes - mTaken)
		return Share();
	mTaken += inBytes;
	return Share(this, inBytes);
}

std::uint64_t MemoryBudget::taken() const
{
	std::lock_guard<std::mutex> lock(mMutex);
	return mTaken;
}

void MemoryBudget::giveBack(std::uint64_t inBytes)
{
	std::lock_guard<std::mutex> lock(mMutex);
	mTaken -= std::min(inBytes, mTaken);
}
