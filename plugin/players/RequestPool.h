#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "plugin/players/PlayerQueue.h"

// The threads that serve the players' request queues (PlayerQueue): a thread takes the next
// queue with work, runs one job of it and takes the next queue, so that no player has two
// exchanges at once. The pool cannot starve: it starts a thread whenever a queue with work finds
// none free, up to its limit, and a queue has at most one job in flight; with a limit of one
// thread a player, every player that has work is served at once, whatever the others do. A
// thread, once started, stays for the next job.
//
//     RequestPool pool(RequestPool::kThreads);
//     auto queue = pool.makeQueue(256, std::chrono::seconds(2), onDrop);
//     queue->post(label, job);
//     ...
//     queue->stop();  // each queue, then
//     pool.stop();    // or the destructor
//
// Thread-safe. The pool outlives its queues' use: stop the queues before the pool.
class RequestPool
{
public:
	// One thread a player at most (16 players): a player that does not answer holds its thread
	// for the client's exchange time limit (3 s), and any number of such players must leave the
	// others a thread each. Only as many start as players have had work at once: a deck with
	// one VLC runs one.
	static constexpr std::size_t kThreads = 16;

	// At most inThreads threads, started as the queues need them.
	explicit RequestPool(std::size_t inThreads);
	~RequestPool();

	RequestPool(const RequestPool&) = delete;
	RequestPool& operator=(const RequestPool&) = delete;

	std::shared_ptr<PlayerQueue> makeQueue(std::size_t inMaxPending, PlayerQueue::Clock::duration inMaxAge,
	                                       PlayerQueue::DropHandler inDropHandler,
	                                       PlayerQueue::Now inNow = &PlayerQueue::Clock::now);
	// How many threads have started so far.
	std::size_t threads();
	// Lets the jobs in flight end and ends the threads; queues with work left are not served.
	void stop();

private:
	friend class PlayerQueue;

	// A queue that has work and no job in flight.
	void schedule(std::shared_ptr<PlayerQueue> inQueue);
	void serve();

	std::mutex mMutex;
	std::condition_variable mWork;
	const std::size_t mMaxThreads;
	std::deque<std::shared_ptr<PlayerQueue>> mReady;
	std::size_t mFreeThreads = 0;  // waiting for work, or started and not yet waiting
	bool mStopping = false;
	std::vector<std::thread> mThreads;
};
