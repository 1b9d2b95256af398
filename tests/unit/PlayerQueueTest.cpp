#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "SerialQueue.h"

using namespace std::chrono_literals;
using Drop = SerialQueue::Drop;

namespace
{
const auto kNoQueueAgeLimit = std::chrono::hours(1);
// Long enough never to run out on a loaded machine: a wait that ends this way is a fault.
const auto kWorkerPatience = 10s;
// Each test declares its gate before its worker: the worker, destroyed first, waits for a
// job held at the gate (at most the generous time when an assertion failed before opening).

// Holds a job until the test opens it; tells the test when the job has got there.
class Gate
{
public:
	void open()
	{
		std::lock_guard<std::mutex> lock(mMutex);
		mOpen = true;
		mChanged.notify_all();
	}

	// For the job: false when the gate stayed shut for the generous time.
	bool pass()
	{
		std::unique_lock<std::mutex> lock(mMutex);
		mReached = true;
		mChanged.notify_all();
		return mChanged.wait_for(lock, kWorkerPatience, [this]() { return mOpen; });
	}

	bool waitUntilReached()
	{
		std::unique_lock<std::mutex> lock(mMutex);
		return mChanged.wait_for(lock, kWorkerPatience, [this]() { return mReached; });
	}

private:
	std::mutex mMutex;
	std::condition_variable mChanged;
	bool mOpen = false;
	bool mReached = false;
};

// A worker whose jobs and drops are recorded, with the threads they happened on.
class PlayerQueueTest : public ::testing::Test
{
protected:
	struct Dropped
	{
		std::string label;
		Drop reason;
		bool operator==(const Dropped& inOther) const { return label == inOther.label && reason == inOther.reason; }
	};

	SerialQueue::DropHandler recordDrops()
	{
		return [this](const std::string& inLabel, Drop inReason) {
			std::lock_guard<std::mutex> lock(mMutex);
			mDropped.push_back({inLabel, inReason});
			mDropThreads.push_back(std::this_thread::get_id());
		};
	}

	SerialQueue::Job recordRun(const std::string& inName)
	{
		return [this, inName]() {
			std::lock_guard<std::mutex> lock(mMutex);
			mRan.push_back(inName);
			mJobThreads.push_back(std::this_thread::get_id());
		};
	}

	// A job that records its run, then waits at the gate.
	SerialQueue::Job blockAt(Gate& inGate, const std::string& inName)
	{
		return [this, &inGate, inName]() {
			recordRun(inName)();
			if (!inGate.pass())
				mGateTimedOut = true;
		};
	}

	// Keeps the worker busy with a job named "running" until the gate opens.
	bool holdAtGate(SerialQueue& inWorker, Gate& inGate)
	{
		return inWorker.post("running", blockAt(inGate, "running")) && inGate.waitUntilReached();
	}

	std::vector<std::string> ran()
	{
		std::lock_guard<std::mutex> lock(mMutex);
		return mRan;
	}

	std::vector<Dropped> dropped()
	{
		std::lock_guard<std::mutex> lock(mMutex);
		return mDropped;
	}

	std::mutex mMutex;
	std::vector<std::string> mRan;
	std::vector<std::thread::id> mJobThreads;
	std::vector<Dropped> mDropped;
	std::vector<std::thread::id> mDropThreads;
	std::atomic<bool> mGateTimedOut{false};
};
}

TEST_F(PlayerQueueTest, RunsJobsOneAtATimeInOrderWithoutHoldingUpTheCaller)
{
	Gate gate;
	SerialQueue worker(100, kNoQueueAgeLimit, recordDrops());
	std::vector<std::string> expected{"running"};
	ASSERT_TRUE(holdAtGate(worker, gate));

	// Handed over while the first job waits: post must not wait for it.
	std::atomic<int> running{0};
	std::atomic<bool> overlapped{false};
	for (int i = 0; i < 50; ++i)
	{
		const std::string name = "job " + std::to_string(i);
		expected.push_back(name);
		EXPECT_TRUE(worker.post(name, [&, record = recordRun(name)]() {
			if (running.fetch_add(1) != 0)
				overlapped = true;
			record();
			running.fetch_sub(1);
		}));
	}
	gate.open();
	worker.waitUntilIdle();

	EXPECT_FALSE(mGateTimedOut) << "post waited for the job in progress";
	EXPECT_EQ(ran(), expected);
	EXPECT_FALSE(overlapped);
	EXPECT_EQ(dropped(), std::vector<Dropped>{});
	for (const std::thread::id& thread : mJobThreads)
	{
		EXPECT_EQ(thread, mJobThreads.front());
		EXPECT_NE(thread, std::this_thread::get_id());
	}
}

TEST_F(PlayerQueueTest, AJobHandedOverWhileTheQueueIsFullIsDroppedAtOnce)
{
	Gate gate;
	SerialQueue worker(2, kNoQueueAgeLimit, recordDrops());
	ASSERT_TRUE(holdAtGate(worker, gate));

	// The job in progress takes no place in the queue.
	EXPECT_TRUE(worker.post("A", recordRun("A")));
	EXPECT_TRUE(worker.post("B", recordRun("B")));
	EXPECT_FALSE(worker.post("C", recordRun("C")));
	// Reported before post returned, on the caller's thread.
	EXPECT_EQ(dropped(), (std::vector<Dropped>{{"C", Drop::QueueFull}}));
	EXPECT_EQ(mDropThreads, std::vector<std::thread::id>{std::this_thread::get_id()});

	gate.open();
	worker.waitUntilIdle();
	EXPECT_EQ(ran(), (std::vector<std::string>{"running", "A", "B"}));

	// Once the queue has room, jobs are taken again.
	EXPECT_TRUE(worker.post("D", recordRun("D")));
	worker.waitUntilIdle();
	EXPECT_EQ(ran(), (std::vector<std::string>{"running", "A", "B", "D"}));
}

TEST_F(PlayerQueueTest, AJobThatWaitedBeyondTheAgeLimitIsDroppedInsteadOfRunLate)
{
	// The worker's clock is the test's: it moves only when the test moves it.
	const auto limit = 2s;
	struct Case
	{
		const char* name;
		SerialQueue::Clock::duration waited;  // from the hand-over to the job's turn
		bool runs;
	};
	const Case cases[] = {
		{"at the limit", limit, true},
		{"a tick beyond it", limit + SerialQueue::Clock::duration(1), false},
		{"long beyond it", 10 * limit, false},
	};
	for (const Case& c : cases)
	{
		mRan.clear();
		mDropped.clear();
		mDropThreads.clear();
		mJobThreads.clear();
		std::atomic<SerialQueue::Clock::rep> elapsed{0};
		Gate gate;
		SerialQueue worker(4, limit, recordDrops(), [&elapsed]() {
			return SerialQueue::Clock::time_point(SerialQueue::Clock::duration(elapsed.load()));
		});
		ASSERT_TRUE(holdAtGate(worker, gate)) << c.name;
		ASSERT_TRUE(worker.post("late", recordRun("late"))) << c.name;
		elapsed += c.waited.count();
		gate.open();
		worker.waitUntilIdle();

		EXPECT_EQ(ran(), c.runs ? (std::vector<std::string>{"running", "late"}) : std::vector<std::string>{"running"})
		    << c.name;
		EXPECT_EQ(dropped(), c.runs ? std::vector<Dropped>{} : (std::vector<Dropped>{{"late", Drop::TooOld}})) << c.name;
		if (!c.runs)
		{
			ASSERT_EQ(mDropThreads.size(), 1u) << c.name;
			EXPECT_EQ(mDropThreads[0], mJobThreads[0]) << c.name << ": the age is judged when the job's turn comes";
		}
	}
}

TEST_F(PlayerQueueTest, ErrorsOfJobsAndOfTheDropHandlerStayInside)
{
	Gate gate;
	SerialQueue worker(1, kNoQueueAgeLimit, [](const std::string&, Drop) { throw std::runtime_error("no log"); });
	ASSERT_TRUE(worker.post("throws", []() { throw std::runtime_error("VLC client"); }));
	worker.waitUntilIdle();
	ASSERT_TRUE(worker.post("throws anything", []() { throw 42; }));
	worker.waitUntilIdle();

	ASSERT_TRUE(holdAtGate(worker, gate));
	ASSERT_TRUE(worker.post("after", recordRun("after")));
	EXPECT_FALSE(worker.post("dropped", recordRun("dropped")));
	gate.open();
	worker.waitUntilIdle();
	EXPECT_EQ(ran(), (std::vector<std::string>{"running", "after"}));
}

TEST_F(PlayerQueueTest, WaitUntilIdleWaitsForTheJobInProgress)
{
	Gate gate;
	SerialQueue worker(4, kNoQueueAgeLimit, recordDrops());
	ASSERT_TRUE(holdAtGate(worker, gate));
	ASSERT_TRUE(worker.post("queued", recordRun("queued")));

	auto idle = std::async(std::launch::async, [&]() { worker.waitUntilIdle(); });
	// The gate is shut, so this cannot be ready; ready would be the fault.
	EXPECT_EQ(idle.wait_for(100ms), std::future_status::timeout);
	gate.open();
	ASSERT_EQ(idle.wait_for(kWorkerPatience), std::future_status::ready);
	EXPECT_EQ(ran(), (std::vector<std::string>{"running", "queued"}));
}

TEST_F(PlayerQueueTest, StopDropsTheWaitingJobsQuietlyAndLetsTheOneInProgressEnd)
{
	Gate gate;
	SerialQueue worker(4, kNoQueueAgeLimit, recordDrops());
	ASSERT_TRUE(holdAtGate(worker, gate));
	ASSERT_TRUE(worker.post("waiting 1", recordRun("waiting 1")));
	ASSERT_TRUE(worker.post("waiting 2", recordRun("waiting 2")));

	auto stopped = std::async(std::launch::async, [&]() { worker.stop(); });
	EXPECT_EQ(stopped.wait_for(100ms), std::future_status::timeout) << "stop left a job running";
	gate.open();
	ASSERT_EQ(stopped.wait_for(kWorkerPatience), std::future_status::ready);

	EXPECT_EQ(ran(), std::vector<std::string>{"running"});
	EXPECT_FALSE(worker.post("after stop", recordRun("after stop")));
	worker.waitUntilIdle();
	worker.stop();
	EXPECT_EQ(ran(), std::vector<std::string>{"running"});
	EXPECT_EQ(dropped(), std::vector<Dropped>{});
}

// A job's pause passes as the queue's pauser lets it: a test's own waits no real time, and a
// job handed over meanwhile still cuts the pause short.
TEST_F(PlayerQueueTest, APauseTakesItsTimeFromThePauser)
{
	SerialQueue worker(4, kNoQueueAgeLimit, recordDrops());
	std::vector<SerialQueue::Clock::duration> asked;
	worker.queue().setPauser([&asked](std::unique_lock<std::mutex>&, std::condition_variable&,
	                                  SerialQueue::Clock::duration inPause, const std::function<bool()>& inStop) {
		asked.push_back(inPause);
		return inStop();
	});
	std::vector<bool> paused;
	Gate gate;
	ASSERT_TRUE(worker.post("follow-up", [&]() {
		paused.push_back(worker.pauseUnlessQueued(100ms));
		gate.pass();
		paused.push_back(worker.pauseUnlessQueued(200ms));
	}));
	ASSERT_TRUE(gate.waitUntilReached());
	ASSERT_TRUE(worker.post("press", recordRun("press")));
	gate.open();
	worker.waitUntilIdle();
	EXPECT_EQ(asked, (std::vector<SerialQueue::Clock::duration>{100ms, 200ms}));
	EXPECT_EQ(paused, (std::vector<bool>{true, false})) << "the press that waits cuts the second pause short";
	EXPECT_EQ(ran(), std::vector<std::string>{"press"});
}
