#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// The frames that wait for the event loop to send them, bounded however slowly the Stream
// Deck application reads:
// - a frame pushed with a key takes the place of the waiting frame with the same key, if
//   any (only the newest title, state or image of a key matters, and only the newest pong);
// - a frame without a key is dropped while the waiting frames without one already hold
//   kMaxUnkeyedBytes.
// Push and Pop may be called from any thread.
//
//   ESDOutgoingQueue queue;
//   if (queue.Push({ESDOutgoingQueue::Kind::Text, frame}, "setState\ncontext"))
//       ... wake the event loop, which then sends:
//   while (std::optional<ESDOutgoingQueue::Frame> next = queue.Pop())
//       send(*next);
class ESDOutgoingQueue
{
public:
	static constexpr std::size_t kMaxUnkeyedBytes = 1024 * 1024;

	enum class Kind
	{
		Text,
		Pong,
	};

	struct Frame
	{
		Kind kind;
		std::string data;
	};

	struct KeyedFrame
	{
		std::string key;
		Frame frame;
	};

	// True when the queue was empty, so that whoever sends must be woken.
	bool Push(Frame inFrame, const std::string& inKey = {});
	// Pushes the frames in order, under one lock, each as Push would.
	bool PushAll(std::vector<KeyedFrame> inFrames);

	// While the queue is held, no push asks for a wake-up; the Release that ends the last
	// hold does, when a push would have. For frames that should leave together.
	void Hold();
	bool Release();
	// The oldest waiting frame, if any.
	std::optional<Frame> Pop();

	// How many frames wait, and their bytes in all.
	struct Backlog
	{
		std::size_t frames = 0;
		std::size_t bytes = 0;
	};
	Backlog Waiting();

private:
	using Entry = KeyedFrame;

	// Called with the mutex held: whether to wake whoever sends, given that the queue was empty.
	bool PushLocked(Frame inFrame, std::string inKey, bool inWasEmpty);

	std::mutex mMutex;
	// A deque allocates its entries by the block and keeps their addresses while others come
	// and go at its ends: the keyed ones are found through those addresses.
	std::deque<Entry> mEntries;
	std::unordered_map<std::string, Entry*> mKeyed;
	std::size_t mUnkeyedBytes = 0;
	std::size_t mBytes = 0;  // of every waiting frame
	int mHolds = 0;
	bool mWakeDeferred = false;
};
