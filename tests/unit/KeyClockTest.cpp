#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "PollUntil.h"
#include "plugin/deck/KeyClock.h"

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace
{
// The clock's work as a switch the test flips, with a count of the clock's looks at it and
// the times of its calls.
struct Work
{
	std::atomic<bool> there{false};
	std::atomic<int> looks{0};
	std::mutex mutex;
	std::vector<Clock::time_point> calls;

	std::function<bool()> test()
	{
		return [this]() {
			++looks;
			return there.load();
		};
	}
	std::function<void()> tick()
	{
		return [this]() {
			std::lock_guard<std::mutex> lock(mutex);
			calls.push_back(Clock::now());
		};
	}
	std::size_t callCount()
	{
		std::lock_guard<std::mutex> lock(mutex);
		return calls.size();
	}
};
}

TEST(KeyClock, WithoutWorkItNeverCallsHoweverOftenWoken)
{
	Work work;
	KeyClock clock(1ms, work.test(), work.tick());
	for (int i = 0; i < 20; ++i)
	{
		const int looks = work.looks.load();
		clock.wake();
		ASSERT_TRUE(pollUntil([&]() { return work.looks.load() > looks; }));
	}
	EXPECT_EQ(work.callCount(), 0u);
}

TEST(KeyClock, CallsAPauseApartWhileThereIsWorkAndSleepsOnceItEnds)
{
	Work work;
	const auto interval = 5ms;
	KeyClock clock(interval, work.test(), work.tick());
	work.there = true;
	const Clock::time_point woken = Clock::now();
	clock.wake();
	ASSERT_TRUE(pollUntil([&]() { return work.callCount() >= 4; }));
	{
		std::lock_guard<std::mutex> lock(work.mutex);
		EXPECT_GE(work.calls[0] - woken, interval);
		for (std::size_t i = 1; i < work.calls.size(); ++i)
			EXPECT_GE(work.calls[i] - work.calls[i - 1], interval);
	}

	work.there = false;
	// A look begun after the switch sees no work, and every call comes before a look.
	const int looks = work.looks.load();
	ASSERT_TRUE(pollUntil([&]() { return work.looks.load() > looks; }));
	const std::size_t calls = work.callCount();
	std::this_thread::sleep_for(20 * interval);
	EXPECT_EQ(work.callCount(), calls);
}

// The work appears while the clock is looking at it and answers "none" from before: the
// wake that came meanwhile makes it look again instead of sleeping for good.
TEST(KeyClock, AWakeDuringALookIsNotLost)
{
	std::mutex mutex;
	std::condition_variable changed;
	bool looking = false;
	bool woken = false;
	std::atomic<int> looks{0};
	std::atomic<int> calls{0};
	const auto test = [&]() {
		const int look = ++looks;
		if (look != 2)
			return look > 2;
		// The second look stalls until the test has woken the clock, then answers as before.
		std::unique_lock<std::mutex> lock(mutex);
		looking = true;
		changed.notify_all();
		changed.wait(lock, [&]() { return woken; });
		return false;
	};
	KeyClock clock(1ms, test, [&]() { ++calls; });
	ASSERT_TRUE(pollUntil([&]() { return looks.load() >= 1; }));
	clock.wake();
	{
		std::unique_lock<std::mutex> lock(mutex);
		ASSERT_TRUE(changed.wait_for(lock, 10s, [&]() { return looking; }));
	}
	clock.wake();
	{
		std::lock_guard<std::mutex> lock(mutex);
		woken = true;
	}
	changed.notify_all();
	EXPECT_TRUE(pollUntil([&]() { return calls.load() >= 1; }));
}

// Each stops at once: a clock asleep without work, and one in the middle of a long pause.
TEST(KeyClock, StopEndsSleepAndPauseAtOnce)
{
	for (const bool there : {false, true})
	{
		Work work;
		work.there = there;
		auto clock = std::make_unique<KeyClock>(std::chrono::hours(1), work.test(), work.tick());
		clock->wake();
		ASSERT_TRUE(pollUntil([&]() { return work.looks.load() >= 1; }));
		const Clock::time_point before = Clock::now();
		clock.reset();
		EXPECT_LT(Clock::now() - before, 1min) << "work " << there;
		EXPECT_EQ(work.callCount(), 0u);
	}
}
