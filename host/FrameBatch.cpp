#include "host/FrameBatch.h"

#include <cstring>

namespace
{
constexpr unsigned char kFinText = 0x81;
constexpr unsigned char kFinPong = 0x8A;
constexpr unsigned char kMaskBit = 0x80;

void appendHeader(unsigned char inFinOpcode, std::size_t inSize, std::string& outBytes)
{
	outBytes += static_cast<char>(inFinOpcode);
	if (inSize < 126)
	{
		outBytes += static_cast<char>(kMaskBit | inSize);
		return;
	}
	if (inSize <= 0xFFFF)
	{
		outBytes += static_cast<char>(kMaskBit | 126);
		outBytes += static_cast<char>((inSize >> 8) & 0xFF);
		outBytes += static_cast<char>(inSize & 0xFF);
		return;
	}
	outBytes += static_cast<char>(kMaskBit | 127);
	const std::uint64_t size = inSize;
	for (int shift = 56; shift >= 0; shift -= 8)
		outBytes += static_cast<char>((size >> shift) & 0xFF);
}

// XORs the key over the payload in place, eight bytes at a time where it can.
void mask(const std::array<unsigned char, 4>& inKey, char* ioPayload, std::size_t inSize)
{
	unsigned char wide[8];
	for (std::size_t i = 0; i < 8; ++i)
		wide[i] = inKey[i % 4];
	std::uint64_t wideKey;
	std::memcpy(&wideKey, wide, 8);
	std::size_t i = 0;
	for (; i + 8 <= inSize; i += 8)
	{
		std::uint64_t chunk;
		std::memcpy(&chunk, ioPayload + i, 8);
		chunk ^= wideKey;
		std::memcpy(ioPayload + i, &chunk, 8);
	}
	for (; i < inSize; ++i)
		ioPayload[i] = static_cast<char>(ioPayload[i] ^ inKey[i % 4]);
}
}

FrameBatch::FrameBatch(std::uint64_t inSeed) : mState(inSeed) {}

std::array<unsigned char, 4> FrameBatch::NextMask()
{
	std::uint32_t value;
	if (mHasSpare)
	{
		value = static_cast<std::uint32_t>(mSpare >> 32);
		mHasSpare = false;
	}
	else
	{
		mState += 0x9E3779B97F4A7C15u;
		std::uint64_t z = mState;
		z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
		z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
		mSpare = z ^ (z >> 31);
		mHasSpare = true;
		value = static_cast<std::uint32_t>(mSpare);
	}
	return {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
	        static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
}

void FrameBatch::AddText(const std::string& inText)
{
	AddFrame(kFinText, inText);
}

void FrameBatch::AddPong(const std::string& inPayload)
{
	AddFrame(kFinPong, inPayload);
}

void FrameBatch::AddFrame(unsigned char inFinOpcode, const std::string& inPayload)
{
	appendHeader(inFinOpcode, inPayload.size(), mBytes);
	const std::array<unsigned char, 4> key = NextMask();
	mBytes.append(reinterpret_cast<const char*>(key.data()), key.size());
	const std::size_t start = mBytes.size();
	mBytes += inPayload;
	mask(key, &mBytes[start], inPayload.size());
}

void FrameBatch::Reserve(std::size_t inTextBytes, std::size_t inFrames)
{
	mBytes.reserve(mBytes.size() + inTextBytes + inFrames * kMaxFrameOverhead);
}
