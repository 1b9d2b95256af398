/*
 * Hands jobs from any calling thread to one worker thread through a bounded queue. post() appends
 * under the mutex and wakes run(), which takes jobs from the front until stop() sets the flag. The
 * same mutex guards the queue, the busy flag and the stop flag, and three condition variables tell
 * the worker, the idle waiters and a pausing job apart.
 */
#include "plugin/players/VlcRequestWorker.h"

#include <utility>

VlcRequestWorker::VlcRequestWorker(std::size_t inMaxPending, Clock::duration inMaxAge, DropHandler inDropHandler,
                                   Now inNow)
	: mMaxPending(inMaxPending), mMaxAge(inMaxAge), mDropHandler(std::move(inDropHandler)), mNow(std::move(inNow))
{
	mThread = std::thread([this]() { run(); });
}

VlcRequestWorker::~VlcRequestWorker()
{
	stop();
}

bool VlcRequestWorker::post(const std::string& inLabel, Job inJob)
{
	{
		std::lock_guard<std::mutex> lock(mMutex);
		if (mStopping)
			return false;
		if (mPending.size() < mMaxPending)
		{
			mPending.push_back({inLabel, std::move(inJob), mNow()});
			mWake.notify_one();
			mQueuedOrWoken.notify_all();
			return true;
		}
	}
	// Reported after the lock is released, so the drop handler may take its time or post again.
	report(inLabel, Drop::QueueFull);
	return false;
}

void VlcRequestWorker::waitUntilIdle()
{
	std::unique_lock<std::mutex> lock(mMutex);
	// mStopping ends the wait too, or a waiter could hang once the worker has ended.
	mIdle.wait(lock, [this]() { return (mPending.empty() && !mBusy) || mStopping; });
}

void VlcRequestWorker::waitUnlessQueued(const std::function<bool()>& inDone)
{
	std::unique_lock<std::mutex> lock(mMutex);
	mQueuedOrWoken.wait(lock, [&]() { return !mPending.empty() || mStopping || inDone(); });
}

bool VlcRequestWorker::pauseUnlessQueued(Clock::duration inPause)
{
	std::unique_lock<std::mutex> lock(mMutex);
	return !mQueuedOrWoken.wait_for(lock, inPause, [this]() { return !mPending.empty() || mStopping; });
}

void VlcRequestWorker::wake()
{
	std::lock_guard<std::mutex> lock(mMutex);
	mQueuedOrWoken.notify_all();
}

void VlcRequestWorker::stop()
{
	{
		std::lock_guard<std::mutex> lock(mMutex);
		mStopping = true;
		mPending.clear();
	}
	mWake.notify_one();
	mIdle.notify_all();
	mQueuedOrWoken.notify_all();
	// A second stop(), such as the destructor's after an explicit one, finds the thread already
	// joined.
	if (mThread.joinable())
		mThread.join();
}

void VlcRequestWorker::run()
{
	std::unique_lock<std::mutex> lock(mMutex);
	for (;;)
	{
		mWake.wait(lock, [this]() { return !mPending.empty() || mStopping; });
		if (mStopping)
			return;

		// The job's captures go before the worker counts as idle.
		runFirst(
		    mPending, mBusy, lock, mMaxAge, [this](const std::string& inLabel) { report(inLabel, Drop::TooOld); }, mNow);
		if (mPending.empty())
			mIdle.notify_all();
	}
}

void VlcRequestWorker::report(const std::string& inLabel, Drop inReason)
{
	reportDrop(mDropHandler, inLabel, inReason);
}
