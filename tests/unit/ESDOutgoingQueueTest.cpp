#include <gtest/gtest.h>

#include <vector>

#include "host/ESDOutgoingQueue.h"

namespace
{
using Kind = ESDOutgoingQueue::Kind;

std::vector<std::string> drain(ESDOutgoingQueue& queue)
{
	std::vector<std::string> frames;
	while (std::optional<ESDOutgoingQueue::Frame> frame = queue.Pop())
		frames.push_back(frame->data);
	return frames;
}
}

TEST(ESDOutgoingQueue, AKeyedFrameTakesThePlaceOfTheWaitingOneWithItsKey)
{
	ESDOutgoingQueue queue;
	EXPECT_TRUE(queue.Push({Kind::Text, "title A 1"}, "setTitle\nA\n0"));
	EXPECT_FALSE(queue.Push({Kind::Text, "log 1"}));
	EXPECT_FALSE(queue.Push({Kind::Text, "title B 1"}, "setTitle\nB\n0"));
	EXPECT_FALSE(queue.Push({Kind::Text, "title A 2"}, "setTitle\nA\n0"));
	EXPECT_FALSE(queue.Push({Kind::Text, "title A other target"}, "setTitle\nA\n1"));
	EXPECT_FALSE(queue.Push({Kind::Text, "title A 3"}, "setTitle\nA\n0"));
	EXPECT_FALSE(queue.Push({Kind::Text, "log 2"}));

	EXPECT_EQ(drain(queue), (std::vector<std::string>{"title A 3", "log 1", "title B 1", "title A other target", "log 2"}));

	// Once sent, a frame is no longer there to replace: the next one with its key waits anew.
	EXPECT_TRUE(queue.Push({Kind::Text, "title A 4"}, "setTitle\nA\n0"));
	EXPECT_EQ(drain(queue), std::vector<std::string>{"title A 4"});
}

TEST(ESDOutgoingQueue, FramesWithoutAKeyStopAtTheByteBoundUntilSomeAreSent)
{
	ESDOutgoingQueue queue;
	const std::string quarter(ESDOutgoingQueue::kMaxUnkeyedBytes / 4, 'x');
	for (int i = 0; i < 4; ++i)
		queue.Push({Kind::Text, quarter});
	queue.Push({Kind::Text, "one byte too many"});
	// Keyed frames are bounded by their keys, not by bytes.
	queue.Push({Kind::Pong, "p1"}, "\npong");
	queue.Push({Kind::Pong, "p2"}, "\npong");

	std::optional<ESDOutgoingQueue::Frame> first = queue.Pop();
	ASSERT_TRUE(first);
	std::string afterRoomWasMade = quarter;
	afterRoomWasMade.back() = 'y';
	queue.Push({Kind::Text, afterRoomWasMade});

	const std::vector<std::string> rest = drain(queue);
	EXPECT_EQ(rest, (std::vector<std::string>{quarter, quarter, quarter, "p2", afterRoomWasMade}));
}

TEST(ESDOutgoingQueue, AHeldQueueAsksForOneWakeUpWhenTheLastHoldEnds)
{
	ESDOutgoingQueue queue;
	queue.Hold();
	queue.Hold();
	EXPECT_FALSE(queue.Push({Kind::Text, "a"}));
	EXPECT_FALSE(queue.PushAll({{"setState\nA", {Kind::Text, "b"}}, {"", {Kind::Text, "c"}}}));
	EXPECT_FALSE(queue.Release());
	EXPECT_TRUE(queue.Release());
	// Pushed while frames still wait: the wake-up asked for before is still owed.
	queue.Hold();
	EXPECT_FALSE(queue.Push({Kind::Text, "d"}));
	EXPECT_FALSE(queue.Release());
	EXPECT_EQ(drain(queue), (std::vector<std::string>{"a", "b", "c", "d"}));
	queue.Hold();
	EXPECT_FALSE(queue.Release());
	EXPECT_TRUE(queue.PushAll({{"", {Kind::Text, "f"}}}));
}

// The backlog sizes the batch that the event loop writes: a replaced frame's bytes leave it,
// and a drained queue is back at nothing.
TEST(ESDOutgoingQueue, TheBacklogCountsWhatWaitsThroughReplacementsAndPops)
{
	ESDOutgoingQueue queue;
	queue.Push({Kind::Text, "12345"}, "setTitle\nA\n0");
	queue.Push({Kind::Text, "123"});
	queue.Push({Kind::Text, "1"}, "setTitle\nA\n0");
	queue.Push({Kind::Pong, "1234567"}, "\npong");
	ESDOutgoingQueue::Backlog waiting = queue.Waiting();
	EXPECT_EQ(waiting.frames, 3u);
	EXPECT_EQ(waiting.bytes, 1u + 3u + 7u);

	ASSERT_TRUE(queue.Pop());
	waiting = queue.Waiting();
	EXPECT_EQ(waiting.frames, 2u);
	EXPECT_EQ(waiting.bytes, 3u + 7u);

	drain(queue);
	waiting = queue.Waiting();
	EXPECT_EQ(waiting.frames, 0u);
	EXPECT_EQ(waiting.bytes, 0u);
}
