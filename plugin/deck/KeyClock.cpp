/*
 * Runs a work test and a tick in turn on one thread, releasing the mutex around both callbacks so
 * that they may call wake(). With work, the loop pauses for the interval and ticks; without it,
 * the thread sleeps until wake() or stop() sets a flag and notifies.
 */
#include "plugin/deck/KeyClock.h"

#include <utility>

KeyClock::KeyClock(std::chrono::milliseconds inInterval, std::function<bool()> inHasWork,
                   std::function<void()> inTick)
    : mInterval(inInterval), mHasWork(std::move(inHasWork)), mTick(std::move(inTick))
{
	mThread = std::thread([this]() { run(); });
}

KeyClock::~KeyClock()
{
	stop();
}

void KeyClock::wake()
{
	{
		std::lock_guard<std::mutex> lock(mMutex);
		mWoken = true;
	}
	mChanged.notify_one();
}

void KeyClock::stop()
{
	{
		std::lock_guard<std::mutex> lock(mMutex);
		mStopping = true;
	}
	mChanged.notify_one();
	if (mThread.joinable())
		mThread.join();
}

void KeyClock::run()
{
	for (;;)
	{
		std::unique_lock<std::mutex> lock(mMutex);
		// A wake that comes while the work is looked at below is kept for the next look.
		mWoken = false;
		lock.unlock();
		const bool hasWork = mHasWork();
		lock.lock();
		if (!hasWork)
		{
			mChanged.wait(lock, [this]() { return mStopping || mWoken; });
			if (mStopping)
				return;
			continue;
		}
		if (!pause(lock))
			return;
		lock.unlock();
		mTick();
	}
}

bool KeyClock::pause(std::unique_lock<std::mutex>& ioLock)
{
	// wait_for returns the predicate's value, so a full pause gives true and a stop false; a
	// wake() in between does not shorten it.
	return !mChanged.wait_for(ioLock, mInterval, [this]() { return mStopping; });
}
