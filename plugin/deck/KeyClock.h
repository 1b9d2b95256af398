#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Calls a function at a fixed pause after the end of each call, on a thread of its own, for
// as long as there is work for it; without work it sleeps until woken, so that an idle
// plugin's clock costs nothing between polls.
//
//     KeyClock clock(1000ms, [&] { return keys.ticks(); }, [&] { keys.tick(now(), sink); });
//     keys.appear(...);  // a key that may tick
//     clock.wake();      // the first call comes one pause later
//
// The work test runs on the clock's thread before each pause, without the clock's lock held.
class KeyClock
{
public:
	KeyClock(std::chrono::milliseconds inInterval, std::function<bool()> inHasWork, std::function<void()> inTick);
	~KeyClock();

	KeyClock(const KeyClock&) = delete;
	KeyClock& operator=(const KeyClock&) = delete;

	// Something may have given the clock work: a sleeping clock looks again, and then calls
	// the function a pause later if there is work.
	void wake();
	// Ends the thread; a call in progress runs to its end, a pause is cut short.
	void stop();

private:
	void run();
	// Waits for the pause or a stop; false once stopped.
	bool pause(std::unique_lock<std::mutex>& ioLock);

	const std::chrono::milliseconds mInterval;
	const std::function<bool()> mHasWork;
	const std::function<void()> mTick;
	std::mutex mMutex;
	std::condition_variable mChanged;
	bool mWoken = false;
	bool mStopping = false;
	std::thread mThread;
};
