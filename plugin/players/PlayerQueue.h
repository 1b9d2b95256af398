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

class RequestPool;

// The requests of one VLC player (its presses, polls, follow-ups and cover art), run one at a
// time in the order they were handed over, on a thread of a RequestPool: a player has at most one
// exchange in flight, and a player that hangs holds one of the pool's threads, never the other
// players' queues (the pool has a thread for every queue with work).
//
// A job that has waited longer than the age limit when its turn comes is dropped instead of
// being run late; one handed over while the queue is full (a bound for memory alone) is dropped
// at once. Every drop is reported to the drop handler with the job's label, on the thread that
// dropped it. An error that leaves a job is dropped with the job; the queue goes on with the next.
// The ages are read from the steady clock, or from the clock the queue was made with.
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
	using Clock = std::chrono::steady_clock;
	using Now = std::function<Clock::time_point()>;
	using Job = std::function<void()>;

	enum class Drop
	{
		QueueFull,  // handed over while the queue was full
		TooOld,     // waited longer than the age limit for its turn
	};
	using DropHandler = std::function<void(const std::string& inLabel, Drop inReason)>;

	PlayerQueue(RequestPool& inPool, std::size_t inMaxPending, Clock::duration inMaxAge, DropHandler inDropHandler,
	            Now inNow = &Clock::now);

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
	// meanwhile (or the queue stops): false. The pause is the queue's pauser's (a real wait,
	// unless a test gave its own).
	bool pauseUnlessQueued(Clock::duration inPause);
	// How a pause passes: waits up to inPause on ioWoken under ioLock until inStop holds; whether
	// inStop held. A test's pauser returns at once (or when the test lets it).
	using Pauser = std::function<bool(std::unique_lock<std::mutex>& ioLock, std::condition_variable& ioWoken,
	                                  Clock::duration inPause, const std::function<bool()>& inStop)>;
	void setPauser(Pauser inPauser);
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

	// On a thread of the pool: runs the next job; whether more wait (the pool then serves the
	// queue again).
	bool runNext();
	void report(const std::string& inLabel, Drop inReason);

	RequestPool& mPool;
	const std::size_t mMaxPending;
	const Clock::duration mMaxAge;
	const DropHandler mDropHandler;
	const Now mNow;
	Pauser mPauser;  // set before the first job, read by the jobs

	std::mutex mMutex;
	std::condition_variable mIdle;           // nothing waits and nothing runs
	std::condition_variable mQueuedOrWoken;  // a job was handed over, wake() was called, or it stopped
	std::deque<PendingRequest> mPending;
	bool mBusy = false;       // a job runs
	bool mScheduled = false;  // the pool has the queue in its list of those with work
	bool mStopping = false;
};
