#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "host/FrameBatch.h"

namespace
{
struct ClientFrames
{
	std::vector<std::string> texts;
	std::vector<std::uint32_t> masks;
	bool wellFormed = true;
};

// Reads client text frames back as a server does: FIN, opcode, mask bit, length, key, payload.
ClientFrames decode(const std::string& inBytes)
{
	ClientFrames decoded;
	std::size_t at = 0;
	const auto byte = [&](std::size_t index) { return static_cast<unsigned char>(inBytes[index]); };
	while (at < inBytes.size())
	{
		if (at + 2 > inBytes.size() || byte(at) != 0x81 || (byte(at + 1) & 0x80) == 0)
			return decoded.wellFormed = false, decoded;
		std::uint64_t size = byte(at + 1) & 0x7F;
		at += 2;
		const int extra = size == 126 ? 2 : size == 127 ? 8 : 0;
		if (extra > 0)
		{
			size = 0;
			for (int i = 0; i < extra; ++i)
				size = (size << 8) | byte(at++);
		}
		unsigned char key[4];
		for (int i = 0; i < 4; ++i)
			key[i] = byte(at++);
		decoded.masks.push_back(static_cast<std::uint32_t>(key[0]) | key[1] << 8 | key[2] << 16 |
		                        static_cast<std::uint32_t>(key[3]) << 24);
		if (at + size > inBytes.size())
			return decoded.wellFormed = false, decoded;
		std::string text(inBytes, at, size);
		for (std::size_t i = 0; i < text.size(); ++i)
			text[i] = static_cast<char>(text[i] ^ key[i % 4]);
		decoded.texts.push_back(text);
		at += size;
	}
	return decoded;
}
}

TEST(FrameBatch, FramesReadBackAsTheTextsInOrderAtEveryLengthForm)
{
	// Around the lengths where the header changes form, and payloads not a multiple of eight.
	const std::vector<std::size_t> sizes = {0, 1, 7, 8, 9, 125, 126, 127, 65535, 65536, 70001};
	std::vector<std::string> texts;
	for (const std::size_t size : sizes)
	{
		std::string text(size, ' ');
		for (std::size_t i = 0; i < size; ++i)
			text[i] = static_cast<char>('a' + (i * 7 + size) % 26);
		texts.push_back(text);
	}
	FrameBatch batch(42);
	for (const std::string& text : texts)
		batch.AddText(text);
	const ClientFrames decoded = decode(batch.Bytes());
	ASSERT_TRUE(decoded.wellFormed);
	EXPECT_EQ(decoded.texts, texts);
}

TEST(FrameBatch, EachFrameHasAKeyOfItsOwnAndEachSeedOtherKeys)
{
	FrameBatch first(1);
	FrameBatch second(2);
	for (int i = 0; i < 64; ++i)
	{
		first.AddText("frame");
		second.AddText("frame");
	}
	const ClientFrames a = decode(first.Bytes());
	const ClientFrames b = decode(second.Bytes());
	EXPECT_EQ(std::set<std::uint32_t>(a.masks.begin(), a.masks.end()).size(), a.masks.size());
	EXPECT_NE(a.masks, b.masks);
}

// A pong among the texts: opcode 10, masked with the key that its place in the batch draws,
// and the text after it framed as before.
TEST(FrameBatch, APongGoesAmongTheTextsWithItsPayloadMasked)
{
	FrameBatch batch(7);
	batch.AddPong("ping-1");
	batch.AddText("after");

	FrameBatch keys(7);
	const std::array<unsigned char, 4> key = keys.NextMask();
	std::string pong = "\x8A\x86";
	pong.append(reinterpret_cast<const char*>(key.data()), key.size());
	const std::string payload = "ping-1";
	for (std::size_t i = 0; i < payload.size(); ++i)
		pong += static_cast<char>(payload[i] ^ key[i % 4]);
	ASSERT_EQ(batch.Bytes().substr(0, pong.size()), pong);

	const ClientFrames rest = decode(batch.Bytes().substr(pong.size()));
	ASSERT_TRUE(rest.wellFormed);
	EXPECT_EQ(rest.texts, std::vector<std::string>{"after"});
}
