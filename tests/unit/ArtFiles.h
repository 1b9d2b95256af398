#pragma once

#include <cstdint>
#include <string>

// PNG files made to order for the cover art tests, and the compressed data that goes in them:
// a stream that inflates to any number of zero bytes (a black picture when the number is what
// the header needs, a bomb when it is far more), about a thousand times smaller than that.
//
//     const std::string black = ArtFiles::png({64, 64, 8, 2, false}, ArtFiles::zeros(64 * (1 + 64 * 3)));
//     const std::string bomb = ArtFiles::png({1, 1, 8, 2, false}, ArtFiles::zeros(std::uint64_t{4} << 30));
namespace ArtFiles
{
struct Header
{
	std::uint32_t width;
	std::uint32_t height;
	int depth;   // bits a sample
	int colour;  // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
	bool interlaced;
};

// Appends deflate's bits, least significant first, and Huffman codes, most significant first.
class BitWriter
{
public:
	void bits(std::uint32_t inValue, int inCount)
	{
		for (int i = 0; i < inCount; ++i)
			bit((inValue >> i) & 1u);
	}
	void code(std::uint32_t inCode, int inLength)
	{
		for (int i = inLength - 1; i >= 0; --i)
			bit((inCode >> i) & 1u);
	}
	// inCount zero bits, whole bytes at a time.
	void zeroBits(std::uint64_t inCount)
	{
		for (; inCount > 0 && mFill != 0; --inCount)
			bit(0);
		mBytes.append(static_cast<std::size_t>(inCount / 8), '\0');
		bits(0, static_cast<int>(inCount % 8));
	}
	std::string finish()
	{
		while (mFill != 0)
			bit(0);
		return mBytes;
	}

private:
	void bit(std::uint32_t inBit)
	{
		if (mFill == 0)
			mBytes.push_back('\0');
		mBytes.back() = static_cast<char>(static_cast<unsigned char>(mBytes.back()) | inBit << mFill);
		mFill = (mFill + 1) % 8;
	}
	std::string mBytes;
	int mFill = 0;
};

// A zlib stream of one dynamic block whose codes are: literal 0 and end of block in two bits,
// a copy of 258 bytes in one, distance 1 in one. A zero, then copies of it two bits each.
inline std::string zeros(std::uint64_t inCount)
{
	BitWriter out;
	out.bits(0x78, 8);
	out.bits(0x01, 8);
	out.bits(1, 1);   // final block
	out.bits(2, 2);   // dynamic codes
	out.bits(29, 5);  // 286 literal and length codes
	out.bits(0, 5);   // 1 distance code
	out.bits(15, 4);  // 19 code length codes, in their order 16 17 18 0 8 7 9 6 10 5 11 4 12 3 13 2 14 1 15
	const int kLengthCodeLengths[19] = {0, 0, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0};
	for (int length : kLengthCodeLengths)
		out.bits(static_cast<std::uint32_t>(length), 3);
	// Code length codes: 0 is 00, 1 is 01, 2 is 10, 18 (a run of zeros) is 11.
	auto zeroRun = [&](std::uint32_t inRun) {
		out.code(3, 2);
		out.bits(inRun - 11, 7);
	};
	out.code(2, 2);  // literal 0: two bits
	zeroRun(138);
	zeroRun(117);    // literals 1 to 255: none
	out.code(2, 2);  // end of block: two bits
	zeroRun(28);     // lengths 257 to 284: none
	out.code(1, 2);  // length 258: one bit
	out.code(1, 2);  // distance 1: one bit
	// Literal 0 is 10, end of block 11, length 258 is 0 and distance 1 is 0.
	out.code(2, 2);
	const std::uint64_t copies = (inCount - 1) / 258;
	out.zeroBits(copies * 2);
	for (std::uint64_t i = 0; i < (inCount - 1) % 258; ++i)
		out.code(2, 2);
	out.code(3, 2);
	std::string stream = out.finish();
	const std::uint32_t adler = static_cast<std::uint32_t>(inCount % 65521) << 16 | 1u;
	for (int shift = 24; shift >= 0; shift -= 8)
		stream.push_back(static_cast<char>(adler >> shift));
	return stream;
}

inline void appendBigEndian(std::string& ioBytes, std::uint32_t inValue)
{
	for (int shift = 24; shift >= 0; shift -= 8)
		ioBytes.push_back(static_cast<char>(inValue >> shift));
}

inline std::uint32_t crc32(const std::string& inBytes, std::size_t inFrom)
{
	std::uint32_t crc = 0xFFFFFFFFu;
	for (std::size_t i = inFrom; i < inBytes.size(); ++i)
	{
		crc ^= static_cast<unsigned char>(inBytes[i]);
		for (int bit = 0; bit < 8; ++bit)
			crc = crc >> 1 ^ (0xEDB88320u & (0u - (crc & 1u)));
	}
	return ~crc;
}

inline void appendChunk(std::string& ioFile, const char* inType, const std::string& inData)
{
	appendBigEndian(ioFile, static_cast<std::uint32_t>(inData.size()));
	const std::size_t typeAt = ioFile.size();
	ioFile += inType;
	ioFile += inData;
	appendBigEndian(ioFile, crc32(ioFile, typeAt));
}

// A PNG file of the header and compressed data given (a grey palette when it has one).
inline std::string png(const Header& inHeader, const std::string& inCompressed)
{
	std::string file = "\x89PNG\r\n\x1a\n";
	std::string header;
	appendBigEndian(header, inHeader.width);
	appendBigEndian(header, inHeader.height);
	header += {static_cast<char>(inHeader.depth), static_cast<char>(inHeader.colour), 0, 0,
	           static_cast<char>(inHeader.interlaced ? 1 : 0)};
	appendChunk(file, "IHDR", header);
	if (inHeader.colour == 3)
		appendChunk(file, "PLTE", std::string(6, '\x80'));
	appendChunk(file, "IDAT", inCompressed);
	appendChunk(file, "IEND", "");
	return file;
}
}
