#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "plugin/players/RequestPool.h"

// One player's request queue on a pool of its own, for tests of a queue alone: made as a
// queue is made, and stopped (the job in flight ending first) when it goes.
//
//     SerialQueue queue(256, std::chrono::seconds(2), onDrop);
//     queue.post("next", [&]() { ... });
//     queue.waitUntilIdle();
class SerialQueue
{
public:
	using Clock = PlayerQueue::Clock;
	using Job = PlayerQueue::Job;
	using Drop = PlayerQueue::Drop;
	using DropHandler = PlayerQueue::DropHandler;

	SerialQueue(std::size_t inMaxPending, Clock::duration inMaxAge, DropHandler inDropHandler,
	            PlayerQueue::Now inNow = &Clock::now)
	    : mQueue(mPool.makeQueue(inMaxPending, inMaxAge, std::move(inDropHandler), std::move(inNow)))
	{
	}
	~SerialQueue() { stop(); }

	bool post(const std::string& inLabel, Job inJob) { return mQueue->post(inLabel, std::move(inJob)); }
	void waitUntilIdle() { mQueue->waitUntilIdle(); }
	void waitUnlessQueued(const std::function<bool()>& inDone) { mQueue->waitUnlessQueued(inDone); }
	void wake() { mQueue->wake(); }
	bool pauseUnlessQueued(Clock::duration inPause) { return mQueue->pauseUnlessQueued(inPause); }
	void stop()
	{
		mQueue->stop();
		mPool.stop();
	}
	PlayerQueue& queue() { return *mQueue; }

private:
	RequestPool mPool{1};
	std::shared_ptr<PlayerQueue> mQueue;
};
