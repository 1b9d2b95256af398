#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "plugin/players/PlayerQueue.h"

// A fixed number of threads that serve the players' request queues (PlayerQueue): a thread
// takes the next queue with work, runs one job of it and takes the next queue, so that the
// players take turns and none has two exchanges at once.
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
	// Four threads, whatever the number of players (at most 16). A request takes VLC some
	// milliseconds, and a player that does not answer holds a thread for at most the client's
	// exchange time limit (3 s); with one exchange in flight a player, three players that hang at
	// once still leave a thread for the players that answer, and the polls of 16 players every
	// 3 seconds keep one thread busy a few per cent of the time. Every thread more is a stack
	// that waits.
	static constexpr std::size_t kThreads = 4;

	explicit RequestPool(std::size_t inThreads);
	~RequestPool();

	RequestPool(const RequestPool&) = delete;
	RequestPool& operator=(const RequestPool&) = delete;

	std::shared_ptr<PlayerQueue> makeQueue(std::size_t inMaxPending, PlayerQueue::Clock::duration inMaxAge,
	                                       PlayerQueue::DropHandler inDropHandler);
	// Lets the jobs in flight end and ends the threads; queues with work left are not served.
	void stop();

private:
	friend class PlayerQueue;

	// A queue that has work and no job in flight.
	void schedule(std::shared_ptr<PlayerQueue> inQueue);
	void serve();

	std::mutex mMutex;
	std::condition_variable mWork;
	std::deque<std::shared_ptr<PlayerQueue>> mReady;
	bool mStopping = false;
	std::vector<std::thread> mThreads;
};
