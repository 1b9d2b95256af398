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

void ArtDecoder::decode(std::string inBytes, Done inDone)
{
	std::lock_guard<std::mutex> lock(mMutex);
	if (mStopping)
		return;
	mWaiting = Job{std::move(inBytes), std::move(inDone)};
	mChanged.notify_all();
}

bool ArtDecoder::idle() const
{
	std::lock_guard<std::mutex> lock(mMutex);
	return !mWaiting && !mBusy;
}

void ArtDecoder::waitUntilIdle()
{
	std::unique_lock<std::mutex> lock(mMutex);
	mChanged.wait(lock, [this]() { return (!mWaiting && !mBusy) || mStopping; });
}

void ArtDecoder::stop()
{
	{
		std::lock_guard<std::mutex> lock(mMutex);
		mStopping = true;
		mWaiting.reset();
	}
	mChanged.notify_all();
	if (mThread.joinable())
		mThread.join();
}

void ArtDecoder::run()
{
	std::unique_lock<std::mutex> lock(mMutex);
	for (;;)
	{
		mChanged.wait(lock, [this]() { return mWaiting || mStopping; });
		if (mStopping)
			return;
		Job job = std::move(*mWaiting);
		mWaiting.reset();
		mBusy = true;
		lock.unlock();
		try
		{
			job.done(mDecode(job.bytes));
		}
		catch (...)
		{
			// A picture that could not be shown: the next item's art tries again.
		}
		job = Job{};
		lock.lock();
		mBusy = false;
		mChanged.notify_all();
		lock.unlock();
		if (mFinished)
			mFinished();
		lock.lock();
	}
}
