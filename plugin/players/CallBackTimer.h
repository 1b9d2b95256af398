#pragma once

#include <atomic>
#include <functional>
#include <thread>

// Runs a callback on its own thread, at once and then a fixed pause after the end of
// each call, until stopped.
class CallBackTimer
{
public:
	CallBackTimer();
	~CallBackTimer();

	CallBackTimer(const CallBackTimer&) = delete;
	CallBackTimer& operator=(const CallBackTimer&) = delete;

	void start(int inInterval, std::function<void(void)> inFunc);
	void stop();

private:
	std::atomic<bool> mExecute{false};
	std::thread mThread;
};
