#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

// Makes cover art into key images on a thread of its own, so that the queue that fetched the
// art (a player's) is free for the next request while a picture is decoded.
//
//     ArtDecoder decoder([&]() { queue.wake(); });
//     decoder.decode(player, bytes, [&](std::string image) { ... show the image ... });
//     queue.waitUnlessQueued([&]() { return decoder.idle(player); });  // a press that waits goes first
//
// One decode at a time for every player together, so that the pictures of many players never
// take memory side by side; they take turns in the order they came. A player's picture handed
// over while another of the same player waits takes its place, and the one replaced is never
// shown (a newer item's art is what the keys want).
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

	// A picture of the player named inOwner ("" for the deck's one VLC).
	void decode(const std::string& inOwner, std::string inBytes, Done inDone);
	void decode(std::string inBytes, Done inDone) { decode("", std::move(inBytes), std::move(inDone)); }
	// No decode waits or runs (of inOwner's pictures).
	bool idle() const;
	bool idle(const std::string& inOwner) const;
	void waitUntilIdle();
	// Drops a decode that waits, lets the one in progress end (its Done is called) and ends the
	// thread; later decodes are dropped.
	void stop();

private:
	struct Job
	{
		std::string owner;
		std::string bytes;
		Done done;
	};

	void run();

	const std::function<void()> mFinished;
	const Decode mDecode;
	mutable std::mutex mMutex;
	std::condition_variable mChanged;
	// At most one picture of each player, in the order they came.
	std::deque<Job> mWaiting;
	std::optional<std::string> mBusy;  // whose picture is decoded now
	bool mStopping = false;
	std::thread mThread;
};
