#include "plugin/players/RequestPool.h"

#include <utility>

RequestPool::RequestPool(std::size_t inThreads)
{
	for (std::size_t index = 0; index < inThreads; ++index)
		mThreads.emplace_back([this]() { serve(); });
}

RequestPool::~RequestPool()
{
	stop();
}

std::shared_ptr<PlayerQueue> RequestPool::makeQueue(std::size_t inMaxPending, PlayerQueue::Clock::duration inMaxAge,
                                                    PlayerQueue::DropHandler inDropHandler)
{
	return std::make_shared<PlayerQueue>(*this, inMaxPending, inMaxAge, std::move(inDropHandler));
}

void RequestPool::stop()
{
	{
		std::lock_guard<std::mutex> lock(mMutex);
		mStopping = true;
		mReady.clear();
	}
	mWork.notify_all();
	for (std::thread& thread : mThreads)
		if (thread.joinable())
			thread.join();
}

void RequestPool::schedule(std::shared_ptr<PlayerQueue> inQueue)
{
	{
		std::lock_guard<std::mutex> lock(mMutex);
		if (mStopping)
			return;
		mReady.push_back(std::move(inQueue));
	}
	mWork.notify_one();
}

void RequestPool::serve()
{
	std::unique_lock<std::mutex> lock(mMutex);
	for (;;)
	{
		mWork.wait(lock, [this]() { return !mReady.empty() || mStopping; });
		if (mStopping)
			return;
		std::shared_ptr<PlayerQueue> queue = std::move(mReady.front());
		mReady.pop_front();
		lock.unlock();
		queue->runNext();
		// The queue's last hold may be this one: it goes before the lock is taken again.
		queue.reset();
		lock.lock();
	}
}
