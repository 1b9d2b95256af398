#include "plugin/players/CallBackTimer.h"

#include <chrono>
#include <utility>

CallBackTimer::CallBackTimer() = default;

CallBackTimer::~CallBackTimer()
{
	if (mExecute.load(std::memory_order_acquire))
		stop();
}

void CallBackTimer::start(int inInterval, std::function<void(void)> inFunc)
{
	if (mExecute.load(std::memory_order_acquire) || mThread.joinable())
		stop();

	mExecute.store(true, std::memory_order_release);
	mThread = std::thread([this, inInterval, func = std::move(inFunc)]() {
		// The flag is looked at only between calls: a call in progress and the pause
		// after it always run to the end.
		while (mExecute.load(std::memory_order_acquire))
		{
			func();
			if (inInterval > 0)
				std::this_thread::sleep_for(std::chrono::milliseconds(inInterval));
		}
	});
}

void CallBackTimer::stop()
{
	mExecute.store(false, std::memory_order_release);
	if (mThread.joinable())
		mThread.join();
}
