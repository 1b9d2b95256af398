#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The least a status poll can cost: a hand-written client on plain sockets that makes the
// plugin's request on a fresh connection (connect, the same GET bytes, the same wake-up
// connection beside it, read the whole answer, close) and then writes the frames that the plugin sends for it, framed and masked as a
// WebSocket client sends them, in one write to a sink that reads and drops them. It parses
// nothing, and the frames' texts are ready before it runs (the benchmark gives it those of one
// of the plugin's own polls): the yardstick for the plugin's CPU time.
//
//     FloorClient floor("127.0.0.1", "8080", "secret");
//     floor.setFrames({setState("key-0", 1), stateMessage("key-0", kConnected)});
//     for (int i = 0; i < 100; ++i)
//         if (!floor.poll()) ...          // the request failed
//     floor.answerBytes();                 // the size of the last answer
//
// pollHandingOver makes the same poll in the plugin's two threads: the request on the calling
// thread, which hands the texts to a writer thread of the floor's and returns; the writer, woken
// for them as the plugin's event loop is woken for what its timer thread hands over, frames and
// writes them. What that hand-over costs is the part of the plugin's poll that two threads
// take, whatever either of them does.
//
//     floor.pollHandingOver();
//     ... once the writer has had time to write:
//     threadCpu + floor.writerNanoseconds();   // the poll's CPU time in both threads
class FloorClient
{
public:
	FloorClient(const std::string& inHost, const std::string& inPort, const std::string& inPassword);
	~FloorClient();

	FloorClient(const FloorClient&) = delete;
	FloorClient& operator=(const FloorClient&) = delete;

	// False when the sink could not be set up.
	bool ready() const { return mSink >= 0; }

	// The text frames that each poll writes, in this order.
	void setFrames(const std::vector<std::string>& inTexts);

	// One poll on the calling thread; false when the request failed or the answer was not a 200.
	bool poll();
	// The request alone and without the wake-up connection: the bare GET, which VLC 3 answers
	// only when its web server's wait ends.
	bool bareRequest();

	// The poll with its frames written by the writer thread; returns once they are handed over.
	bool pollHandingOver();
	// The writer's CPU time from the end of one write to the end of the next, its wake-up for the
	// second one included: that of the last handed-over poll once its frames are out, 0 before.
	std::uint64_t writerNanoseconds() const { return mWriterNanoseconds; }

	std::size_t answerBytes() const { return mAnswerBytes; }

private:
	bool request(bool inWakeUp);
	bool writeFrames();
	void drain(int inListener);
	void write();

	std::string mHost;
	unsigned short mPort = 0;
	std::string mRequest;
	std::vector<std::string> mTexts;
	std::string mFrames;
	std::uint32_t mRandom = 2463534242u;
	std::vector<char> mAnswer;
	std::size_t mAnswerBytes = 0;
	int mSink = -1;
	std::atomic<bool> mStopping{false};
	std::thread mDrainer;

	// Guards the texts, the frames and the masking keys' generator.
	std::mutex mFramesMutex;
	std::mutex mHandOverMutex;
	std::condition_variable mHandedOver;
	bool mFramesWaiting = false;  // under mHandOverMutex
	bool mWriterStopping = false;  // under mHandOverMutex
	std::atomic<std::uint64_t> mWriterNanoseconds{0};
	std::thread mWriter;
};
