#include "plugin/players/RequestPool.h"

#include <utility>

RequestPool::RequestPool(std::size_t inThreads) : mMaxThreads(inThreads)
{
}

RequestPool::~RequestPool()
{
	stop();
}

std::shared_ptr<PlayerQueue> RequestPool::makeQueue(std::size_t inMaxPending, PlayerQueue::Clock::duration inMaxAge,
                                                    PlayerQueue::DropHandler inDropHandler, PlayerQueue::Now inNow)
{
	return std::make_shared<PlayerQueue>(*this, inMaxPending, inMaxAge, std::move(inDropHandler), std::move(inNow));
}

std::size_t RequestPool::threads()
{
	std::lock_guard<std::mutex> lock(mMutex);
	return mThreads.size();
}

void RequestPool::stop()
{
	{
		std::lock_guard<std::mutex> lock(mMutex);
		mStopping = true;
		mReady.clear();
	}
	mWork.notify_all();
	// No thread starts once mStopping is set: the list stays as it is.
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
		// Every queue that waits has a free thread of its own: none waits for another's job.
		if (mReady.size() > mFreeThreads && mThreads.size() < mMaxThreads)
		{
			++mFreeThreads;
			mThreads.emplace_back([this]() { serve(); });
		}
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
		--mFreeThreads;
		lock.unlock();
		const bool more = queue->runNext();
		if (!more)
		{
			// The queue's last hold may be this one: it goes before the lock is taken again.
			queue.reset();
		}
		lock.lock();
		++mFreeThreads;
		// A queue with more work goes to the back, behind the others that wait.
		if (more && !mStopping)
			mReady.push_back(std::move(queue));
		else if (queue)
		{
			lock.unlock();
			queue.reset();
			lock.lock();
		}
	}
}
