#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// Text frames, and the pongs among them, as a WebSocket client puts them on the wire (RFC 6455:
// FIN set, opcode text or pong, the payload masked), gathered into one buffer that goes out in
// one write.
//
//     FrameBatch batch(seed);              // seed: 64 bits from std::random_device
//     batch.AddText(R"({"event":"setState",...})");
//     batch.AddText(R"({"event":"setTitle",...})");
//     write(batch.Bytes());
//
// Each frame's masking key comes from a generator seeded once a batch, so that only one draw
// of the operating system's random numbers (over half a microsecond each here) is made a batch
// rather than one a frame. The payload is taken as UTF-8 already: the frames here are
// serialised JSON, which is.
class FrameBatch
{
public:
	explicit FrameBatch(std::uint64_t inSeed);

	void AddText(const std::string& inText);
	// The answer to a ping, with its payload (at most 125 bytes, as a ping's is).
	void AddPong(const std::string& inPayload);
	// Makes room for inFrames frames of inTextBytes payload bytes in all, so that a batch
	// that is known to come grows its buffer once.
	void Reserve(std::size_t inTextBytes, std::size_t inFrames);
	// The most bytes that a frame's header and masking key take.
	static constexpr std::size_t kMaxFrameOverhead = 14;

	bool Empty() const { return mBytes.empty(); }
	std::size_t Size() const { return mBytes.size(); }
	std::string& Bytes() { return mBytes; }

	// The next masking key (SplitMix64, its low and high halves in turn).
	std::array<unsigned char, 4> NextMask();

private:
	void AddFrame(unsigned char inFinOpcode, const std::string& inPayload);

	std::uint64_t mState;
	std::uint64_t mSpare = 0;
	bool mHasSpare = false;
	std::string mBytes;
};
