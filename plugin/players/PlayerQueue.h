#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "plugin/players/PendingRequest.h"
#include "plugin/players/VlcRequestWorker.h"

class RequestPool;

// The requests of one VLC player, run one at a time in the order they were handed over, on
// whichever thread of a RequestPool is free: a player has at most one exchange in flight, and a
// player that hangs holds one of the pool's threads, never the other players' queues.
//
// As VlcRequestWorker, which it stands in for when there are several players: a job that has
// waited longer than the age limit when its turn comes is dropped, and one handed over while the
// queue is full is dropped at once; every drop is reported to the drop handler with its label.
//
//     RequestPool pool(RequestPool::kThreads);
//     const std::shared_ptr<PlayerQueue> queue = pool.makeQueue(256, std::chrono::seconds(2), onDrop);
//     queue->post("next", [&]() { ... one request to this player and its answer ... });
//     queue->stop();  // before what the jobs use goes away (close() when they hold it themselves)
//
// Thread-safe; made by RequestPool::makeQueue alone.
class PlayerQueue : public std::enable_shared_from_this<PlayerQueue>
{
public:
	// As the request worker's: the same jobs, the same reasons to drop one.
	using Clock = VlcRequestWorker::Clock;
	using Job = VlcRequestWorker::Job;
	using Drop = VlcRequestWorker::Drop;
	using DropHandler = VlcRequestWorker::DropHandler;

	PlayerQueue(RequestPool& inPool, std::size_t inMaxPending, Clock::duration inMaxAge, DropHandler inDropHandler);

	PlayerQueue(const PlayerQueue&) = delete;
	PlayerQueue& operator=(const PlayerQueue&) = delete;

	// Queues a job behind those handed over before it; false when it is dropped because the
	// queue is full (reported), or handed over after stop() (not reported).
	bool post(const std::string& inLabel, Job inJob);
	// Returns once every job handed over before the call has run or been dropped.
	void waitUntilIdle();
	// Whether no job waits or runs now.
	bool idle();
	// For a job: waits inPause and returns true, unless a job of this queue waits for its turn
	// meanwhile (or the queue stops): false.
	bool pauseUnlessQueued(Clock::duration inPause);
	// For a job that handed work elsewhere: returns once inDone() holds (tested with the queue's
	// lock held; whoever makes it hold calls wake()), a job waits, or the queue stops.
	void waitUnlessQueued(const std::function<bool()>& inDone);
	void wake();
	// Drops the jobs still waiting, unreported, and refuses later ones; the job in flight runs
	// on to its end.
	void close();
	// As close(), and waits for the job in flight to end. Not to be called from one of its jobs.
	void stop();

private:
	friend class RequestPool;

	// On a thread of the pool: runs the next job, and hands the queue back to the pool while
	// more wait.
	void runNext();
	void report(const std::string& inLabel, Drop inReason);

	RequestPool& mPool;
	const std::size_t mMaxPending;
	const Clock::duration mMaxAge;
	const DropHandler mDropHandler;

	std::mutex mMutex;
	std::condition_variable mIdle;           // nothing waits and nothing runs
	std::condition_variable mQueuedOrWoken;  // a job was handed over, wake() was called, or it stopped
	std::deque<PendingRequest> mPending;
	bool mBusy = false;       // a job runs
	bool mScheduled = false;  // the pool has the queue in its list of those with work
	bool mStopping = false;
};
