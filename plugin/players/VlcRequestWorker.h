#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "plugin/players/PendingRequest.h"

// Runs VLC requests one at a time on a thread of its own, in the order they were handed
// over, so that the thread handing them over never waits for VLC.
//
// A job that has waited longer than `inMaxAge` when its turn comes is dropped instead of
// being run late. The queue is bounded for memory alone: a job handed over while
// `inMaxPending` jobs already wait is dropped at once. Every drop
// is reported to the drop handler with the job's label, on the thread that dropped it.
//
//   VlcRequestWorker worker(256, std::chrono::seconds(2), [](const std::string& label, VlcRequestWorker::Drop) {
//       ... log that label was dropped ...
//   });
//   worker.post("next", [&]() { ... one VLC request and its answer ... });
//
// An error that leaves a job is dropped with the job; the worker goes on with the next.
// The ages are read from the steady clock, or from the clock handed to the constructor
// (called on the thread that hands a job over and on the worker's thread).
class VlcRequestWorker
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

	VlcRequestWorker(std::size_t inMaxPending, Clock::duration inMaxAge, DropHandler inDropHandler,
	                 Now inNow = &Clock::now);
	// Stops the worker (see stop()).
	~VlcRequestWorker();

	VlcRequestWorker(const VlcRequestWorker&) = delete;
	VlcRequestWorker& operator=(const VlcRequestWorker&) = delete;

	// Queues a job behind those handed over before it. Returns false when the job is not
	// queued: dropped because the queue is full (reported), or handed over after stop()
	// (not reported).
	bool post(const std::string& inLabel, Job inJob);

	// Returns once every job handed over before the call has run or been dropped.
	void waitUntilIdle();

	// For a job that has handed work to another thread: returns once inDone() holds, or once a
	// job waits for its turn (which then need not wait for that work), or the worker stops.
	// inDone is tested with the worker's lock held and must take no lock of a thread that
	// waits for the worker; whoever makes it hold calls wake() afterwards.
	void waitUnlessQueued(const std::function<bool()>& inDone);
	void wake();
	// For a job that looks again a little later: waits inPause, and returns true, unless a job
	// waits for its turn meanwhile (or the worker stops), which it does not keep waiting: false.
	bool pauseUnlessQueued(Clock::duration inPause);

	// Drops the jobs still waiting, without reporting them, lets the job in progress run to
	// its end and ends the thread. Later jobs are refused. Not to be called from a job.
	void stop();

private:
	void run();
	void report(const std::string& inLabel, Drop inReason);

	const std::size_t mMaxPending;
	const Clock::duration mMaxAge;
	const DropHandler mDropHandler;
	const Now mNow;

	std::mutex mMutex;
	std::condition_variable mWake;  // a job is waiting, or the worker is to stop
	std::condition_variable mIdle;  // the queue is empty and no job runs
	std::condition_variable mQueuedOrWoken;  // a job was handed over, or wake() was called
	std::deque<PendingRequest> mPending;
	bool mBusy = false;
	bool mStopping = false;
	std::thread mThread;
};
