#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// Makes cover art into key images on a thread of its own, so that the thread that fetched the
// art (the request worker) is free for the next request while a picture is decoded.
//
//     ArtDecoder decoder([&]() { worker.wake(); });
//     decoder.decode(bytes, [&](std::string image) { ... show the image ... });
//     worker.waitUnlessQueued([&]() { return decoder.idle(); });  // a press that waits goes first
//
// One decode at a time: a picture handed over while another waits for its turn takes its
// place, and the one replaced is never shown (a newer item's art is what the keys want).
class ArtDecoder
{
public:
	using Decode = std::function<std::string(const std::string& inBytes)>;
	using Done = std::function<void(std::string inImage)>;

	// inFinished is called after each decode's Done, with no lock of the decoder held. The
	// decode is CoverArt's, at the high-density key size, unless a test gives its own.
	explicit ArtDecoder(std::function<void()> inFinished, Decode inDecode = Decode());
	~ArtDecoder();

	ArtDecoder(const ArtDecoder&) = delete;
	ArtDecoder& operator=(const ArtDecoder&) = delete;

	void decode(std::string inBytes, Done inDone);
	// No decode waits or runs.
	bool idle() const;
	void waitUntilIdle();
	// Drops a decode that waits, lets the one in progress end (its Done is called) and ends the
	// thread; later decodes are dropped.
	void stop();

private:
	struct Job
	{
		std::string bytes;
		Done done;
	};

	void run();

	const std::function<void()> mFinished;
	const Decode mDecode;
	mutable std::mutex mMutex;
	std::condition_variable mChanged;
	std::optional<Job> mWaiting;
	bool mBusy = false;
	bool mStopping = false;
	std::thread mThread;
};
