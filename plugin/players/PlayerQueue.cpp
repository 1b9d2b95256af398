/*
 * Runs one player's jobs singly on the threads of a shared pool. post() appends a job and hands
 * the queue to the pool, unless it is there already or a job runs; runNext() takes one turn and
 * returns whether the pool should come back for more. mBusy and mScheduled together keep the queue
 * from being scheduled twice, which could let two jobs overlap. mMutex guards the waiting jobs and
 * these flags.
 */
#include "plugin/players/PlayerQueue.h"

#include <utility>

#include "plugin/players/RequestPool.h"

PlayerQueue::PlayerQueue(RequestPool& inPool, std::size_t inMaxPending, Clock::duration inMaxAge,
                         DropHandler inDropHandler, Now inNow)
    : mPool(inPool), mMaxPending(inMaxPending), mMaxAge(inMaxAge), mDropHandler(std::move(inDropHandler)),
      mNow(std::move(inNow))
{
}

void PlayerQueue::setPauser(Pauser inPauser)
{
	std::lock_guard<std::mutex> lock(mMutex);
	mPauser = std::move(inPauser);
}

bool PlayerQueue::post(const std::string& inLabel, Job inJob)
{
	bool queued = false;
	bool schedule = false;
	{
		std::lock_guard<std::mutex> lock(mMutex);
		if (mStopping)
			return false;
		if (mPending.size() < mMaxPending)
		{
			mPending.push_back({inLabel, std::move(inJob), mNow()});
			queued = true;
			// A queue with a job in flight goes back to the pool when that job ends.
			schedule = !mBusy && !mScheduled;
			mScheduled = mScheduled || schedule;
			mQueuedOrWoken.notify_all();
		}
	}
	// The drop handler and the pool are called with mMutex released, so a call back into the queue
	// does not lock it twice.
	if (!queued)
		report(inLabel, Drop::QueueFull);
	else if (schedule)
		mPool.schedule(shared_from_this());
	return queued;
}

void PlayerQueue::waitUntilIdle()
{
	std::unique_lock<std::mutex> lock(mMutex);
	// Stopping ends this wait too, even while a job still runs.
	mIdle.wait(lock, [this]() { return (mPending.empty() && !mBusy) || mStopping; });
}

bool PlayerQueue::idle()
{
	std::lock_guard<std::mutex> lock(mMutex);
	return mPending.empty() && !mBusy;
}

bool PlayerQueue::pauseUnlessQueued(Clock::duration inPause)
{
	std::unique_lock<std::mutex> lock(mMutex);
	const std::function<bool()> stop = [this]() { return !mPending.empty() || mStopping; };
	if (mPauser)
		return !mPauser(lock, mQueuedOrWoken, inPause, stop);
	// wait_for returns whether the condition held, hence the negation: with a pause of 200 ms and
	// a job posted after 50 ms, this returns false at about 50 ms.
	return !mQueuedOrWoken.wait_for(lock, inPause, stop);
}

void PlayerQueue::waitUnlessQueued(const std::function<bool()>& inDone)
{
	std::unique_lock<std::mutex> lock(mMutex);
	mQueuedOrWoken.wait(lock, [&]() { return !mPending.empty() || mStopping || inDone(); });
}

void PlayerQueue::wake()
{
	// Taking the lock keeps the notification from falling between a waiter's test of inDone() and
	// its sleep, where it would be lost.
	std::lock_guard<std::mutex> lock(mMutex);
	mQueuedOrWoken.notify_all();
}

void PlayerQueue::close()
{
	std::deque<PendingRequest> dropped;
	{
		std::lock_guard<std::mutex> lock(mMutex);
		mStopping = true;
		dropped.swap(mPending);
		mQueuedOrWoken.notify_all();
		mIdle.notify_all();
	}
	// The jobs' captures go outside the lock: one may hold the queue's last owner.
}

void PlayerQueue::stop()
{
	close();
	std::unique_lock<std::mutex> lock(mMutex);
	// The job in flight still uses what the owner is about to take away.
	mIdle.wait(lock, [this]() { return !mBusy; });
}

bool PlayerQueue::runNext()
{
	std::unique_lock<std::mutex> lock(mMutex);
	mScheduled = false;
	if (mStopping || mPending.empty())
		return false;
	// The job's captures go before the queue counts as idle.
	runFirst(
	    mPending, mBusy, lock, mMaxAge, [this](const std::string& inLabel) { report(inLabel, Drop::TooOld); }, mNow);
	const bool more = !mPending.empty() && !mStopping;
	mScheduled = more;
	mIdle.notify_all();
	return more;
}

void PlayerQueue::report(const std::string& inLabel, Drop inReason)
{
	reportDrop(mDropHandler, inLabel, inReason);
}
