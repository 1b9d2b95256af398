#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "plugin/players/RequestPool.h"

using namespace std::chrono_literals;
using Drop = PlayerQueue::Drop;

namespace
{
const auto kNoRequestAgeLimit = std::chrono::hours(1);
// Long enough never to run out on a loaded machine: a wait that ends this way is a fault.
const auto kPoolPatience = 10s;

// What the jobs of a test did, from any thread.
struct Record
{
	std::mutex mutex;
	std::vector<std::string> ran;
	std::set<std::thread::id> threads;
	std::vector<std::pair<std::string, Drop>> dropped;

	PlayerQueue::Job job(const std::string& inName)
	{
		return [this, inName]() {
			std::lock_guard<std::mutex> lock(mutex);
			ran.push_back(inName);
			threads.insert(std::this_thread::get_id());
		};
	}
	PlayerQueue::DropHandler drops()
	{
		return [this](const std::string& inLabel, Drop inReason) {
			std::lock_guard<std::mutex> lock(mutex);
			dropped.emplace_back(inLabel, inReason);
		};
	}
	std::vector<std::string> ranSoFar()
	{
		std::lock_guard<std::mutex> lock(mutex);
		return ran;
	}
};

// A job that holds its thread until the test lets it go (or the patience runs out).
struct Hold
{
	std::promise<void> reachedPromise;
	std::promise<void> releasePromise;
	std::shared_future<void> release = releasePromise.get_future().share();

	PlayerQueue::Job job()
	{
		return [this]() {
			reachedPromise.set_value();
			release.wait_for(kPoolPatience);
		};
	}
	bool reached() { return reachedPromise.get_future().wait_for(kPoolPatience) == std::future_status::ready; }
	void letGo() { releasePromise.set_value(); }
};
}

// A player that hangs keeps one thread of the pool; the other players' jobs go on the others.
TEST(RequestPool, AQueueThatHangsDelaysNoOtherQueue)
{
	Record record;
	Hold hold;
	RequestPool pool(2);
	const auto hung = pool.makeQueue(16, kNoRequestAgeLimit, record.drops());
	const auto answering = pool.makeQueue(16, kNoRequestAgeLimit, record.drops());

	ASSERT_TRUE(hung->post("hangs", hold.job()));
	ASSERT_TRUE(hold.reached());
	ASSERT_TRUE(hung->post("behind the hang", record.job("behind the hang")));
	for (const char* name : {"one", "two", "three"})
		ASSERT_TRUE(answering->post(name, record.job(name)));
	answering->waitUntilIdle();
	EXPECT_EQ(record.ranSoFar(), (std::vector<std::string>{"one", "two", "three"}));

	hold.letGo();
	hung->waitUntilIdle();
	EXPECT_EQ(record.ranSoFar().back(), "behind the hang");
	EXPECT_TRUE(record.dropped.empty());
}

// However many threads the pool has, a queue runs one job at a time, in the order handed over.
TEST(RequestPool, EachQueueRunsItsJobsOneAtATimeInOrderOnAFixedNumberOfThreads)
{
	Record record;
	RequestPool pool(RequestPool::kThreads);
	std::vector<std::shared_ptr<PlayerQueue>> queues;
	std::vector<std::atomic<int>> running(16);
	std::atomic<bool> overlapped{false};
	for (int player = 0; player < 16; ++player)
		queues.push_back(pool.makeQueue(64, kNoRequestAgeLimit, record.drops()));
	for (int job = 0; job < 20; ++job)
		for (int player = 0; player < 16; ++player)
		{
			const std::string name = std::to_string(player) + "/" + std::to_string(job);
			queues[player]->post(name, [&, player, run = record.job(name)]() {
				if (running[player].fetch_add(1) != 0)
					overlapped = true;
				std::this_thread::sleep_for(100us);
				run();
				running[player].fetch_sub(1);
			});
		}
	for (const auto& queue : queues)
		queue->waitUntilIdle();

	EXPECT_FALSE(overlapped);
	const std::vector<std::string> ran = record.ranSoFar();
	ASSERT_EQ(ran.size(), 16u * 20u);
	for (int player = 0; player < 16; ++player)
	{
		std::vector<std::string> own;
		for (const std::string& name : ran)
			if (name.substr(0, name.find('/')) == std::to_string(player))
				own.push_back(name);
		for (int job = 0; job < 20; ++job)
			EXPECT_EQ(own[job], std::to_string(player) + "/" + std::to_string(job));
	}
	EXPECT_LE(record.threads.size(), RequestPool::kThreads);
}

TEST(RequestPool, AFullQueueAndAJobTooOldAreDroppedAndReported)
{
	Record record;
	Hold hold;
	RequestPool pool(1);
	const auto queue = pool.makeQueue(2, 50ms, record.drops());
	ASSERT_TRUE(queue->post("holds", hold.job()));
	ASSERT_TRUE(hold.reached());
	EXPECT_TRUE(queue->post("waits long", record.job("waits long")));
	EXPECT_TRUE(queue->post("also waits", record.job("also waits")));
	EXPECT_FALSE(queue->post("one too many", record.job("one too many")));
	std::this_thread::sleep_for(100ms);
	hold.letGo();
	queue->waitUntilIdle();

	EXPECT_TRUE(record.ranSoFar().empty());
	EXPECT_EQ(record.dropped, (std::vector<std::pair<std::string, Drop>>{
	                              {"one too many", Drop::QueueFull}, {"waits long", Drop::TooOld}, {"also waits", Drop::TooOld}}));
}

// A removed player's queue: what waits goes unreported, nothing more is taken, and stop() waits
// for the job in flight.
TEST(RequestPool, AClosedQueueRefusesJobsAndStopWaitsForTheOneInFlight)
{
	Record record;
	Hold hold;
	RequestPool pool(2);
	const auto queue = pool.makeQueue(16, kNoRequestAgeLimit, record.drops());
	std::atomic<bool> ended{false};
	ASSERT_TRUE(queue->post("in flight", [&, job = hold.job()]() {
		job();
		ended = true;
	}));
	ASSERT_TRUE(hold.reached());
	ASSERT_TRUE(queue->post("waiting", record.job("waiting")));
	queue->close();
	EXPECT_FALSE(queue->post("later", record.job("later")));

	std::thread letGo([&]() {
		std::this_thread::sleep_for(50ms);
		hold.letGo();
	});
	queue->stop();
	EXPECT_TRUE(ended);
	letGo.join();
	EXPECT_TRUE(record.ranSoFar().empty());
	EXPECT_TRUE(record.dropped.empty());
}

// A follow-up that waits for VLC to move gives way to a press of its own player, not to another's.
TEST(RequestPool, APauseEndsWhenItsOwnQueueHasAJobWaiting)
{
	Record record;
	RequestPool pool(2);
	const auto own = pool.makeQueue(16, kNoRequestAgeLimit, record.drops());
	const auto other = pool.makeQueue(16, kNoRequestAgeLimit, record.drops());
	std::promise<bool> paused;
	std::promise<void> started;
	ASSERT_TRUE(own->post("follow-up", [&]() {
		started.set_value();
		paused.set_value(own->pauseUnlessQueued(kPoolPatience));
	}));
	started.get_future().wait();
	ASSERT_TRUE(other->post("other press", record.job("other press")));
	other->waitUntilIdle();
	ASSERT_TRUE(own->post("own press", record.job("own press")));
	auto result = paused.get_future();
	ASSERT_EQ(result.wait_for(kPoolPatience), std::future_status::ready);
	EXPECT_FALSE(result.get());
	own->waitUntilIdle();
	EXPECT_EQ(record.ranSoFar(), (std::vector<std::string>{"other press", "own press"}));
}
