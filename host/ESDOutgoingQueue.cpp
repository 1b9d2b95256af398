#include "host/ESDOutgoingQueue.h"

bool ESDOutgoingQueue::Push(Frame inFrame, const std::string& inKey)
{
	std::lock_guard<std::mutex> lock(mMutex);
	return PushLocked(std::move(inFrame), inKey, mEntries.empty());
}

bool ESDOutgoingQueue::PushAll(std::vector<KeyedFrame> inFrames)
{
	std::lock_guard<std::mutex> lock(mMutex);
	const bool wasEmpty = mEntries.empty();
	bool wake = false;
	for (KeyedFrame& keyed : inFrames)
		wake = PushLocked(std::move(keyed.frame), std::move(keyed.key), wasEmpty) || wake;
	return wake;
}

void ESDOutgoingQueue::Hold()
{
	std::lock_guard<std::mutex> lock(mMutex);
	++mHolds;
}

bool ESDOutgoingQueue::Release()
{
	std::lock_guard<std::mutex> lock(mMutex);
	if (--mHolds > 0 || !mWakeDeferred)
		return false;
	mWakeDeferred = false;
	return true;
}

bool ESDOutgoingQueue::PushLocked(Frame inFrame, std::string inKey, bool inWasEmpty)
{
	if (inKey.empty())
	{
		if (mUnkeyedBytes + inFrame.data.size() > kMaxUnkeyedBytes)
			return false;
		mUnkeyedBytes += inFrame.data.size();
		mBytes += inFrame.data.size();
		mEntries.push_back({std::string(), std::move(inFrame)});
	}
	else
	{
		const auto waiting = mKeyed.find(inKey);
		mBytes += inFrame.data.size();
		if (waiting != mKeyed.end())
		{
			mBytes -= waiting->second->frame.data.size();
			waiting->second->frame = std::move(inFrame);
		}
		else
		{
			mEntries.push_back({inKey, std::move(inFrame)});
			mKeyed.emplace(std::move(inKey), &mEntries.back());
		}
	}
	if (inWasEmpty && mHolds > 0)
	{
		mWakeDeferred = true;
		return false;
	}
	return inWasEmpty;
}

std::optional<ESDOutgoingQueue::Frame> ESDOutgoingQueue::Pop()
{
	std::lock_guard<std::mutex> lock(mMutex);
	if (mEntries.empty())
		return std::nullopt;
	Entry entry = std::move(mEntries.front());
	mEntries.pop_front();
	mBytes -= entry.frame.data.size();
	if (entry.key.empty())
		mUnkeyedBytes -= entry.frame.data.size();
	else
		mKeyed.erase(entry.key);
	return std::move(entry.frame);
}

ESDOutgoingQueue::Backlog ESDOutgoingQueue::Waiting()
{
	std::lock_guard<std::mutex> lock(mMutex);
	return {mEntries.size(), mBytes};
}
