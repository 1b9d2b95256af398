#include "player/VlcIoContextPool.h"

std::unique_ptr<boost::asio::io_context> VlcIoContextPool::take()
{
	{
		std::lock_guard<std::mutex> lock(mMutex);
		if (!mIdle.empty())
		{
			std::unique_ptr<boost::asio::io_context> context = std::move(mIdle.back());
			mIdle.pop_back();
			return context;
		}
	}
	// One thread runs it at a time.
	return std::make_unique<boost::asio::io_context>(1);
}

void VlcIoContextPool::giveBack(std::unique_ptr<boost::asio::io_context> inContext)
{
	if (!inContext)
		return;
	inContext->restart();
	std::lock_guard<std::mutex> lock(mMutex);
	if (mIdle.size() < kMaxIdle)
		mIdle.push_back(std::move(inContext));
}
