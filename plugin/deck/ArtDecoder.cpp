/*
 * Runs a queue of pictures through one worker thread. decode() adds or replaces a job, and run()
 * takes the front one and works on it with the mutex released. mMutex guards the queue, mBusy and
 * mStopping, while mChanged wakes both the worker and waitUntilIdle().
 */
#include "plugin/deck/ArtDecoder.h"

#include <utility>

#include "plugin/deck/CoverArt.h"

ArtDecoder::ArtDecoder(std::function<void()> inFinished, Decode inDecode)
    : mFinished(std::move(inFinished)), mDecode(inDecode ? std::move(inDecode) : [](const std::string& inBytes) {
	      return CoverArt::keyImage(inBytes, CoverArt::kKeySizeHighDensity);
      })
{
	mThread = std::thread([this]() { run(); });
}

ArtDecoder::~ArtDecoder()
{
	stop();
}

void ArtDecoder::decode(const std::string& inOwner, std::string inBytes, Done inDone)
{
	std::lock_guard<std::mutex> lock(mMutex);
	if (mStopping)
		return;
	for (Job& waiting : mWaiting)
		if (waiting.owner == inOwner)
		{
			// The replaced job keeps its turn, and its first arrival has already signalled the
			// worker.
			waiting.bytes = std::move(inBytes);
			waiting.done = std::move(inDone);
			return;
		}
	mWaiting.push_back(Job{inOwner, std::move(inBytes), std::move(inDone)});
	mChanged.notify_all();
}

bool ArtDecoder::idle() const
{
	std::lock_guard<std::mutex> lock(mMutex);
	return mWaiting.empty() && !mBusy;
}

bool ArtDecoder::idle(const std::string& inOwner) const
{
	std::lock_guard<std::mutex> lock(mMutex);
	if (mBusy && *mBusy == inOwner)
		return false;
	for (const Job& waiting : mWaiting)
		if (waiting.owner == inOwner)
			return false;
	return true;
}

void ArtDecoder::waitUntilIdle()
{
	std::unique_lock<std::mutex> lock(mMutex);
	mChanged.wait(lock, [this]() { return (mWaiting.empty() && !mBusy) || mStopping; });
}

void ArtDecoder::stop()
{
	{
		std::lock_guard<std::mutex> lock(mMutex);
		mStopping = true;
		mWaiting.clear();
	}
	mChanged.notify_all();
	// Joined without the mutex, which run() needs to see mStopping. The joinable test lets the
	// destructor follow an explicit stop().
	if (mThread.joinable())
		mThread.join();
}

void ArtDecoder::run()
{
	std::unique_lock<std::mutex> lock(mMutex);
	for (;;)
	{
		mChanged.wait(lock, [this]() { return !mWaiting.empty() || mStopping; });
		if (mStopping)
			return;
		Job job = std::move(mWaiting.front());
		mWaiting.pop_front();
		// Set before the unlock, so idle() cannot find the job neither waiting nor running.
		mBusy = job.owner;
		lock.unlock();
		try
		{
			job.done(mDecode(job.bytes));
		}
		catch (...)
		{
			// A picture that could not be shown: the next item's art tries again.
		}
		// Releases the bytes and whatever the callback holds before the decoder reports idle.
		job = Job{};
		lock.lock();
		mBusy.reset();
		mChanged.notify_all();
		lock.unlock();
		if (mFinished)
			mFinished();
		lock.lock();
	}
}
