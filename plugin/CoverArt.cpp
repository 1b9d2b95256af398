#include "plugin/CoverArt.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <websocketpp/base64/base64.hpp>

// The image library's code is compiled here alone, with only what this file needs: decoding
// PNG and JPEG from memory, scaling, and writing PNG to memory.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS CoverArt::kMaxSide
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image.h>
#include <stb/stb_image_resize.h>
#include <stb/stb_image_write.h>

namespace
{
constexpr int kChannels = 4;  // RGBA
constexpr int kLargestKey = 512;

struct ImageFree
{
	void operator()(unsigned char* inPixels) const { stbi_image_free(inPixels); }
};
using DecodedPixels = std::unique_ptr<unsigned char, ImageFree>;

std::size_t bigEndian16(const std::string& inBytes, std::size_t inAt)
{
	return static_cast<std::size_t>(static_cast<unsigned char>(inBytes[inAt])) << 8 |
	       static_cast<unsigned char>(inBytes[inAt + 1]);
}

// Huffman tables in a DHT segment: each must fit in the segment and hold at most 256 codes
// (the image library's version in Debian writes past its tables when there are more).
bool huffmanTablesFit(const std::string& inBytes, std::size_t inFrom, std::size_t inEnd)
{
	for (std::size_t at = inFrom; at < inEnd;)
	{
		if (at + 17 > inEnd)
			return false;
		std::size_t codes = 0;
		for (std::size_t i = 1; i <= 16; ++i)
			codes += static_cast<unsigned char>(inBytes[at + i]);
		if (codes > 256)
			return false;
		at += 17 + codes;
		if (at > inEnd)
			return false;
	}
	return true;
}

// Where the coded data that starts at inAt ends: at the first marker other than a stuffed zero
// byte or a restart marker.
std::size_t codedDataEnd(const std::string& inBytes, std::size_t inAt)
{
	for (std::size_t at = inAt; at + 1 < inBytes.size(); ++at)
	{
		if (static_cast<unsigned char>(inBytes[at]) != 0xFF)
			continue;
		const unsigned char next = static_cast<unsigned char>(inBytes[at + 1]);
		if (next != 0x00 && !(next >= 0xD0 && next <= 0xD7) && next != 0xFF)
			return at;
	}
	return inBytes.size();
}

// Screens a JPEG file's segments, between its scans too, before the image library sees them:
// every segment within the file, Huffman tables of a size that the library handles safely, and
// only baseline or extended sequential coding, since the library's progressive decoder in
// Debian's version has known memory faults with crafted files. The coded data itself is left
// to the library.
bool jpegLooksSafe(const std::string& inBytes)
{
	std::size_t at = 2;  // after the start-of-image marker
	bool frameSeen = false;
	while (at + 2 <= inBytes.size())
	{
		if (static_cast<unsigned char>(inBytes[at]) != 0xFF)
			return false;
		const unsigned char marker = static_cast<unsigned char>(inBytes[at + 1]);
		if (marker == 0xFF)
		{
			++at;  // fill byte
			continue;
		}
		if (marker == 0xD9)
			return frameSeen;
		if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8) || at + 4 > inBytes.size())
			return false;  // no such marker belongs between segments
		const std::size_t length = bigEndian16(inBytes, at + 2);
		const std::size_t end = at + 2 + length;
		if (length < 2 || end > inBytes.size())
			return false;
		if (marker == 0xDA)
		{
			if (!frameSeen)
				return false;
			at = codedDataEnd(inBytes, end);
			continue;
		}
		if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
		{
			if (marker != 0xC0 && marker != 0xC1)
				return false;  // progressive, lossless, hierarchical or arithmetic coding
			frameSeen = true;
		}
		if (marker == 0xC4 && !huffmanTablesFit(inBytes, at + 4, end))
			return false;
		at = end;
	}
	return false;
}

bool isJpeg(const std::string& inBytes)
{
	return inBytes.size() >= 2 && static_cast<unsigned char>(inBytes[0]) == 0xFF &&
	       static_cast<unsigned char>(inBytes[1]) == 0xD8;
}

void appendBytes(void* inContext, void* inData, int inSize)
{
	auto* out = static_cast<std::string*>(inContext);
	out->append(static_cast<const char*>(inData), static_cast<std::size_t>(inSize));
}

// The picture scaled to fit a square of inSize and centred on it, transparent around it.
bool fitIntoSquare(const unsigned char* inPixels, int inWidth, int inHeight, int inSize,
                   std::vector<unsigned char>& outSquare)
{
	const double scale = static_cast<double>(inSize) / std::max(inWidth, inHeight);
	const int width = std::clamp(static_cast<int>(std::lround(inWidth * scale)), 1, inSize);
	const int height = std::clamp(static_cast<int>(std::lround(inHeight * scale)), 1, inSize);
	std::vector<unsigned char> scaled(static_cast<std::size_t>(width) * height * kChannels);
	if (!stbir_resize_uint8_srgb(inPixels, inWidth, inHeight, 0, scaled.data(), width, height, 0, kChannels, 3, 0))
		return false;

	outSquare.assign(static_cast<std::size_t>(inSize) * inSize * kChannels, 0);
	const int left = (inSize - width) / 2;
	const int top = (inSize - height) / 2;
	const std::size_t rowBytes = static_cast<std::size_t>(width) * kChannels;
	for (int row = 0; row < height; ++row)
		std::memcpy(&outSquare[(static_cast<std::size_t>(top + row) * inSize + left) * kChannels],
		            &scaled[static_cast<std::size_t>(row) * rowBytes], rowBytes);
	return true;
}
}

std::string CoverArt::keyImage(const std::string& inBytes, int inSize)
{
	if (inBytes.empty() || inBytes.size() > kMaxInputBytes || inSize < 1 || inSize > kLargestKey)
		return {};
	if (isJpeg(inBytes) && !jpegLooksSafe(inBytes))
		return {};
	const auto* data = reinterpret_cast<const stbi_uc*>(inBytes.data());
	const int length = static_cast<int>(inBytes.size());

	// The header alone first: a picture too large to hold is refused before it is decoded.
	int width = 0;
	int height = 0;
	int channels = 0;
	if (!stbi_info_from_memory(data, length, &width, &height, &channels) || width < 1 || height < 1 ||
	    width > kMaxSide || height > kMaxSide)
		return {};

	DecodedPixels pixels(stbi_load_from_memory(data, length, &width, &height, &channels, kChannels));
	if (!pixels || width > kMaxSide || height > kMaxSide)
		return {};

	std::vector<unsigned char> square;
	if (!fitIntoSquare(pixels.get(), width, height, inSize, square))
		return {};
	std::string png;
	if (!stbi_write_png_to_func(&appendBytes, &png, inSize, inSize, kChannels, square.data(), inSize * kChannels) ||
	    png.empty())
		return {};
	return "data:image/png;base64," + websocketpp::base64_encode(png);
}
