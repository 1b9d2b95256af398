#include "host/ESDOutgoingQueue.h"

bool ESDOutgoingQueue::Push(Frame inFrame, const std::string& inKey)
{
	std::lock_guard<std::mutex> lock(mMutex);
	const bool wasEmpty = mEntries.empty();
	if (inKey.empty())
	{
		if (mUnkeyedBytes + inFrame.data.size() > kMaxUnkeyedBytes)
			return false;
		mUnkeyedBytes += inFrame.data.size();
		mEntries.push_back({inKey, std::move(inFrame)});
		return wasEmpty;
	}
	const auto waiting = mKeyed.find(inKey);
	if (waiting != mKeyed.end())
	{
		waiting->second->frame = std::move(inFrame);
		return wasEmpty;
	}
	mEntries.push_back({inKey, std::move(inFrame)});
	mKeyed.emplace(inKey, std::prev(mEntries.end()));
	return wasEmpty;
}

std::optional<ESDOutgoingQueue::Frame> ESDOutgoingQueue::Pop()
{
	std::lock_guard<std::mutex> lock(mMutex);
	if (mEntries.empty())
		return std::nullopt;
	Entry entry = std::move(mEntries.front());
	mEntries.pop_front();
	if (entry.key.empty())
		mUnkeyedBytes -= entry.frame.data.size();
	else
		mKeyed.erase(entry.key);
	return std::move(entry.frame);
}
