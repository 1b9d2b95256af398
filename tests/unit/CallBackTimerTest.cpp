#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "PollUntil.h"
#include "plugin/players/CallBackTimer.h"

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace
{
// Records when each call began and ended, and whether two calls ever ran at once.
class CallLog
{
public:
	explicit CallLog(Clock::duration inCallDuration = 0ms) : mCallDuration(inCallDuration) {}

	std::function<void()> callback()
	{
		return [this]() {
			if (mRunning.fetch_add(1) != 0)
				mOverlapped = true;
			const Clock::time_point begin = Clock::now();
			std::this_thread::sleep_for(mCallDuration);
			{
				std::lock_guard<std::mutex> lock(mMutex);
				mCalls.push_back({begin, Clock::now()});
			}
			mRunning.fetch_sub(1);
		};
	}

	struct Call
	{
		Clock::time_point begin;
		Clock::time_point end;
	};

	std::vector<Call> calls()
	{
		std::lock_guard<std::mutex> lock(mMutex);
		return mCalls;
	}
	std::size_t count() { return calls().size(); }
	bool overlapped() const { return mOverlapped; }

private:
	Clock::duration mCallDuration;
	std::atomic<int> mRunning{0};
	std::atomic<bool> mOverlapped{false};
	std::mutex mMutex;
	std::vector<Call> mCalls;
};
}

TEST(CallBackTimer, FirstCallComesAtOnceNotAfterTheInterval)
{
	CallLog log;
	CallBackTimer timer;
	const Clock::time_point started = Clock::now();
	// stop() waits out the pause after the call: the interval is this test's time.
	timer.start(300, log.callback());
	ASSERT_TRUE(pollUntil([&] { return log.count() >= 1; }));
	EXPECT_LT(log.calls()[0].begin - started, 300ms);
	timer.stop();
	EXPECT_EQ(log.count(), 1u);
}

TEST(CallBackTimer, PauseRunsFromTheEndOfEachCallAndCallsNeverOverlap)
{
	// Each call takes longer than the interval: a fixed-rate timer would start the next
	// call while this one runs, or right after it.
	CallLog log(30ms);
	CallBackTimer timer;
	timer.start(20, log.callback());
	ASSERT_TRUE(pollUntil([&] { return log.count() >= 5; }));
	timer.stop();

	const std::vector<CallLog::Call> calls = log.calls();
	for (std::size_t i = 1; i < calls.size(); ++i)
		EXPECT_GE(calls[i].begin - calls[i - 1].end, 20ms) << "call " << i;
	EXPECT_FALSE(log.overlapped());
}

TEST(CallBackTimer, ZeroIntervalRunsCallsBackToBack)
{
	CallLog log;
	CallBackTimer timer;
	timer.start(0, log.callback());
	EXPECT_TRUE(pollUntil([&] { return log.count() >= 1000; }));
	timer.stop();
	EXPECT_FALSE(log.overlapped());
}

TEST(CallBackTimer, StopWaitsForTheCallInProgressAndEndsTheCalls)
{
	std::atomic<bool> entered{false};
	std::atomic<bool> finished{false};
	std::atomic<int> calls{0};
	CallBackTimer timer;
	timer.start(10, [&]() {
		++calls;
		entered = true;
		std::this_thread::sleep_for(100ms);
		finished = true;
	});
	ASSERT_TRUE(pollUntil([&] { return entered.load(); }));
	timer.stop();
	EXPECT_TRUE(finished);

	const int callsAtStop = calls;
	std::this_thread::sleep_for(50ms);
	EXPECT_EQ(calls, callsAtStop);
}

TEST(CallBackTimer, StopWithoutStartAndRepeatedStopDoNothing)
{
	CallBackTimer neverStarted;
	neverStarted.stop();
	neverStarted.stop();

	CallLog log;
	CallBackTimer timer;
	timer.start(5, log.callback());
	ASSERT_TRUE(pollUntil([&] { return log.count() >= 1; }));
	timer.stop();
	timer.stop();
	const std::size_t callsAtStop = log.count();
	std::this_thread::sleep_for(30ms);
	EXPECT_EQ(log.count(), callsAtStop);
}

TEST(CallBackTimer, SecondStartReplacesTheFirstCallback)
{
	std::atomic<int> firstCalls{0};
	std::atomic<int> secondCalls{0};
	std::atomic<bool> firstAfterSecond{false};
	CallBackTimer timer;
	timer.start(5, [&]() {
		if (secondCalls > 0)
			firstAfterSecond = true;
		++firstCalls;
	});
	ASSERT_TRUE(pollUntil([&] { return firstCalls > 0; }));

	timer.start(5, [&]() { ++secondCalls; });
	const int firstCallsAtRestart = firstCalls;
	ASSERT_TRUE(pollUntil([&] { return secondCalls >= 3; }));
	timer.stop();

	EXPECT_EQ(firstCalls, firstCallsAtRestart);
	EXPECT_FALSE(firstAfterSecond);
}

TEST(CallBackTimer, RunsAgainAfterStopAndStart)
{
	CallLog log;
	CallBackTimer timer;
	timer.start(5, log.callback());
	ASSERT_TRUE(pollUntil([&] { return log.count() >= 1; }));
	timer.stop();
	const std::size_t callsAtStop = log.count();

	timer.start(5, log.callback());
	EXPECT_TRUE(pollUntil([&] { return log.count() > callsAtStop; }));
	timer.stop();
}

TEST(CallBackTimer, DestroyingARunningTimerStopsIt)
{
	CallLog log;
	{
		CallBackTimer timer;
		timer.start(5, log.callback());
		ASSERT_TRUE(pollUntil([&] { return log.count() >= 1; }));
	}
	const std::size_t callsAtDestruction = log.count();
	std::this_thread::sleep_for(30ms);
	EXPECT_EQ(log.count(), callsAtDestruction);
}
