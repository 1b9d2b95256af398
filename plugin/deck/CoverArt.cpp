#include "plugin/deck/CoverArt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "common/Base64.h"

namespace
{
void* decoderAllocate(std::size_t inSize);
void* decoderReallocate(void* inBlock, std::size_t inSize);
void decoderFree(void* inBlock);
}

// The image library's code is compiled here alone, with only what this file needs: decoding
// PNG and JPEG from memory, scaling, and writing PNG to memory. The decoder allocates through
// the budget below.
#define STBI_MALLOC(size) decoderAllocate(size)
#define STBI_REALLOC(block, size) decoderReallocate(block, size)
#define STBI_FREE(block) decoderFree(block)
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

// Every file is screened here before the image library sees it, read the way the library will
// read it: the format is decided by the library's own tests, a JPEG's markers are found as its
// decoder finds them (fill bytes skipped), a PNG's chunks are walked as its decoder walks them.
// The screen then works out from the header what the decode will allocate, and refuses a file
// whose decode would take more than kMaxDecodeBytes; a PNG's compressed data is inflated into
// a buffer of exactly the size its header needs first, so that no stream inflates beyond that.
namespace
{
constexpr int kLargestKey = 512;
constexpr std::uint64_t kMaxDecodeBytes = 32u << 20;
// What scaling takes beside the decoded picture: the library's filter buffers, a few rows of
// the picture in floating point, and the key's own pictures.
constexpr std::uint64_t kScalingAllowance = 2u << 20;

using Bytes = std::string;

// ---- the decoder's memory ---------------------------------------------------------------

// What the decoder holds at once on this thread, and the most it may (unbounded outside a
// key image's decode). The screen refuses what would cost more from the header already;
// this holds the decoder to the budget whatever a file makes it do: an allocation beyond it
// fails, and the decode with it.
thread_local std::uint64_t tDecoderHolds = 0;
thread_local std::uint64_t tDecoderMayHold = UINT64_MAX;

// Each block starts with its size, kept in a header that keeps the block's alignment.
constexpr std::size_t kBlockHeader = alignof(std::max_align_t);

void* decoderAllocate(std::size_t inSize)
{
	if (inSize > tDecoderMayHold - tDecoderHolds || inSize > SIZE_MAX - kBlockHeader)
		return nullptr;
	auto* block = static_cast<unsigned char*>(std::malloc(kBlockHeader + inSize));
	if (block == nullptr)
		return nullptr;
	std::memcpy(block, &inSize, sizeof inSize);
	tDecoderHolds += inSize;
	return block + kBlockHeader;
}

std::size_t blockSize(void* inBlock)
{
	std::size_t size = 0;
	std::memcpy(&size, static_cast<unsigned char*>(inBlock) - kBlockHeader, sizeof size);
	return size;
}

void decoderFree(void* inBlock)
{
	if (inBlock == nullptr)
		return;
	tDecoderHolds -= blockSize(inBlock);
	std::free(static_cast<unsigned char*>(inBlock) - kBlockHeader);
}

// A new block and a copy, so that the old block counts until it is freed.
void* decoderReallocate(void* inBlock, std::size_t inSize)
{
	void* grown = decoderAllocate(inSize);
	if (grown == nullptr || inBlock == nullptr)
		return grown;
	std::memcpy(grown, inBlock, std::min(inSize, blockSize(inBlock)));
	decoderFree(inBlock);
	return grown;
}

// The budget for the decode of one key image, on this thread.
class DecoderBudget
{
public:
	explicit DecoderBudget(std::uint64_t inBytes) { tDecoderMayHold = tDecoderHolds + inBytes; }
	~DecoderBudget() { tDecoderMayHold = UINT64_MAX; }
	DecoderBudget(const DecoderBudget&) = delete;
	DecoderBudget& operator=(const DecoderBudget&) = delete;
};

unsigned byteAt(const Bytes& inBytes, std::size_t inAt)
{
	return static_cast<unsigned char>(inBytes[inAt]);
}

std::uint32_t bigEndian(const Bytes& inBytes, std::size_t inAt, int inCount)
{
	std::uint32_t value = 0;
	for (int i = 0; i < inCount; ++i)
		value = value << 8 | byteAt(inBytes, inAt + static_cast<std::size_t>(i));
	return value;
}

std::uint64_t ceilDiv(std::uint64_t inValue, std::uint64_t inBy)
{
	return (inValue + inBy - 1) / inBy;
}

// What the screen learnt: the picture's size and the most the decode holds at once.
struct Plan
{
	int width = 0;
	int height = 0;
	std::uint64_t cost = 0;
};

// ---- JPEG -------------------------------------------------------------------------------

constexpr unsigned kSoi = 0xD8;
constexpr unsigned kEoi = 0xD9;
constexpr unsigned kSos = 0xDA;
constexpr unsigned kDht = 0xC4;
constexpr unsigned kDnl = 0xDC;

bool isRestart(unsigned inMarker)
{
	return inMarker >= 0xD0 && inMarker <= 0xD7;
}

// A marker where the decoder expects one: 0xFF, any number of fill bytes 0xFF, then the
// marker's code. ioAt ends after the code; false at the end of the file or without 0xFF.
bool readMarker(const Bytes& inBytes, std::size_t& ioAt, unsigned& outMarker)
{
	if (ioAt >= inBytes.size() || byteAt(inBytes, ioAt) != 0xFF)
		return false;
	while (ioAt < inBytes.size() && byteAt(inBytes, ioAt) == 0xFF)
		++ioAt;
	if (ioAt >= inBytes.size())
		return false;
	outMarker = byteAt(inBytes, ioAt++);
	return true;
}

// Before the frame header the decoder passes over any bytes up to the next 0xFF.
bool readMarkerAfterJunk(const Bytes& inBytes, std::size_t& ioAt, unsigned& outMarker)
{
	while (ioAt < inBytes.size() && byteAt(inBytes, ioAt) != 0xFF)
		++ioAt;
	return readMarker(inBytes, ioAt, outMarker);
}

// The library takes a file for a JPEG when it opens with 0xFF, fill bytes and the
// start-of-image code; ioAt ends after it.
bool opensAsJpeg(const Bytes& inBytes, std::size_t& ioAt)
{
	unsigned marker = 0;
	return readMarker(inBytes, ioAt, marker) && marker == kSoi;
}

// Huffman tables in a DHT segment: each within the segment, together filling it exactly, and
// each of at most 256 codes (the library's version in Debian writes past its tables when there
// are more, and reads on past the segment's end for as many codes as a table claims).
bool huffmanTablesFit(const Bytes& inBytes, std::size_t inFrom, std::size_t inEnd)
{
	for (std::size_t at = inFrom; at < inEnd;)
	{
		if (at + 17 > inEnd)
			return false;
		std::size_t codes = 0;
		for (std::size_t i = 1; i <= 16; ++i)
			codes += byteAt(inBytes, at + i);
		if (codes > 256)
			return false;
		at += 17 + codes;
		if (at > inEnd)
			return false;
	}
	return true;
}

// Where the coded data that starts at inAt ends, as the decoder reads it: at the first 0xFF
// that fill bytes and then a code other than a stuffed zero or a restart follow.
std::size_t codedDataEnd(const Bytes& inBytes, std::size_t inAt)
{
	for (std::size_t at = inAt; at + 1 < inBytes.size(); ++at)
	{
		if (byteAt(inBytes, at) != 0xFF)
			continue;
		const unsigned next = byteAt(inBytes, at + 1);
		if (next != 0x00 && next != 0xFF && !isRestart(next))
			return at;
	}
	return inBytes.size();
}

// The segments the decoder takes besides frames and scans; it stops at any other marker.
bool isTableOrApplicationSegment(unsigned inMarker)
{
	return inMarker == kDht || inMarker == 0xDB || inMarker == 0xDD || inMarker == 0xFE ||
	       (inMarker >= 0xE0 && inMarker <= 0xEF);
}

// What the decoder allocates for a frame: its own state, a plane for each component in whole
// blocks of its sampling, a line for each, and the picture itself in one or three channels.
bool frameCost(const Bytes& inBytes, std::size_t inAt, std::size_t inEnd, Plan& outPlan)
{
	if (inEnd - inAt < 8 || byteAt(inBytes, inAt + 2) != 8)
		return false;
	outPlan.height = static_cast<int>(bigEndian(inBytes, inAt + 3, 2));
	outPlan.width = static_cast<int>(bigEndian(inBytes, inAt + 5, 2));
	const unsigned components = byteAt(inBytes, inAt + 7);
	if ((components != 1 && components != 3 && components != 4) || inEnd - inAt != 8 + 3 * components ||
	    outPlan.width < 1 || outPlan.height < 1)
		return false;
	unsigned hMax = 1;
	unsigned vMax = 1;
	for (unsigned c = 0; c < components; ++c)
	{
		const unsigned sampling = byteAt(inBytes, inAt + 9 + 3 * c);
		hMax = std::max(hMax, std::clamp(sampling >> 4, 1u, 4u));
		vMax = std::max(vMax, std::clamp(sampling & 15u, 1u, 4u));
	}
	const std::uint64_t width = static_cast<std::uint64_t>(outPlan.width);
	const std::uint64_t height = static_cast<std::uint64_t>(outPlan.height);
	const std::uint64_t planes = components * ceilDiv(width, 8 * hMax) * 8 * hMax * ceilDiv(height, 8 * vMax) * 8 * vMax;
	outPlan.cost = sizeof(stbi__jpeg) + planes + components * (width + 3 + 15) + (components >= 3 ? 3 : 1) * width * height + 1;
	return true;
}

// What the walk through a JPEG file has found so far.
struct JpegWalk
{
	bool frameSeen = false;
	bool scanSeen = false;
	Plan plan;
};

// One segment or scan at ioAt, whose marker has been read: false when the decoder would read
// it unsafely or the screen cannot tell what it reads. ioAt ends where the next marker is.
bool jpegSegment(const Bytes& inBytes, unsigned inMarker, std::size_t& ioAt, JpegWalk& ioWalk)
{
	if (ioAt + 2 > inBytes.size())
		return false;
	const std::size_t length = bigEndian(inBytes, ioAt, 2);
	const std::size_t end = ioAt + length;
	if (length < 2 || end > inBytes.size())
		return false;
	if (inMarker == 0xC0 || inMarker == 0xC1)
	{
		// Baseline and extended sequential coding; the library's progressive decoder in
		// Debian's version has known memory faults with crafted files.
		if (ioWalk.frameSeen || !frameCost(inBytes, ioAt, end, ioWalk.plan))
			return false;
		ioWalk.frameSeen = true;
	}
	else if (inMarker == kSos)
	{
		if (!ioWalk.frameSeen)
			return false;
		ioWalk.scanSeen = true;
		ioAt = codedDataEnd(inBytes, end);
		return true;
	}
	else if (inMarker == kDnl)
	{
		if (!ioWalk.frameSeen)
			return false;
	}
	else if (!isTableOrApplicationSegment(inMarker) || (inMarker == kDht && !huffmanTablesFit(inBytes, ioAt + 2, end)))
		return false;
	ioAt = end;
	return true;
}

// Walks the file's markers as the decoder does, from the start of image to its end.
bool screenJpeg(const Bytes& inBytes, Plan& outPlan)
{
	std::size_t at = 0;
	if (!opensAsJpeg(inBytes, at))
		return false;
	JpegWalk walk;
	unsigned marker = 0;
	if (!readMarker(inBytes, at, marker))
		return false;
	for (;;)
	{
		if (marker == kEoi)
			break;
		if (!jpegSegment(inBytes, marker, at, walk))
			return false;
		const bool found = walk.frameSeen ? readMarker(inBytes, at, marker) : readMarkerAfterJunk(inBytes, at, marker);
		if (!found)
			return false;
	}
	outPlan = walk.plan;
	return walk.scanSeen;
}

// ---- PNG --------------------------------------------------------------------------------

constexpr std::array<unsigned char, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool opensAsPng(const Bytes& inBytes)
{
	return inBytes.size() >= kPngSignature.size() &&
	       std::equal(kPngSignature.begin(), kPngSignature.end(), inBytes.begin(),
	                  [](unsigned char inWant, char inHave) { return inWant == static_cast<unsigned char>(inHave); });
}

struct PngHeader
{
	std::uint64_t width = 0;
	std::uint64_t height = 0;
	unsigned depth = 0;
	unsigned colour = 0;
	bool interlaced = false;
	bool transparency = false;
	Bytes compressed;  // the IDAT chunks' data, joined
};

// Samples a pixel has in the compressed data (a palette index is one).
unsigned storedChannels(const PngHeader& inHeader)
{
	static constexpr unsigned kByColour[] = {1, 0, 3, 1, 2, 0, 4};
	return kByColour[inHeader.colour];
}

bool readHeaderChunk(const Bytes& inBytes, std::size_t inAt, std::uint32_t inLength, PngHeader& outHeader)
{
	if (inLength != 13)
		return false;
	outHeader.width = bigEndian(inBytes, inAt, 4);
	outHeader.height = bigEndian(inBytes, inAt + 4, 4);
	outHeader.depth = byteAt(inBytes, inAt + 8);
	outHeader.colour = byteAt(inBytes, inAt + 9);
	const unsigned interlace = byteAt(inBytes, inAt + 12);
	outHeader.interlaced = interlace == 1;
	const bool depthKnown = outHeader.depth == 1 || outHeader.depth == 2 || outHeader.depth == 4 ||
	                        outHeader.depth == 8 || outHeader.depth == 16;
	return outHeader.width >= 1 && outHeader.height >= 1 && outHeader.width <= CoverArt::kMaxSide &&
	       outHeader.height <= CoverArt::kMaxSide && depthKnown && outHeader.colour <= 6 &&
	       storedChannels(outHeader) != 0 && !(outHeader.colour == 3 && outHeader.depth == 16) &&
	       byteAt(inBytes, inAt + 10) == 0 && byteAt(inBytes, inAt + 11) == 0 && interlace <= 1;
}

// Walks the chunks as the decoder does, up to the end chunk: the header first, every chunk
// within the file, no critical chunk the decoder does not know (it would stop there).
bool readPngChunks(const Bytes& inBytes, PngHeader& outHeader)
{
	bool headerSeen = false;
	for (std::size_t at = kPngSignature.size();;)
	{
		if (at + 12 > inBytes.size())
			return false;
		const std::uint32_t length = bigEndian(inBytes, at, 4);
		const std::uint32_t type = bigEndian(inBytes, at + 4, 4);
		const std::size_t data = at + 8;
		if (length > inBytes.size() - data - 4)
			return false;
		const bool critical = (type & (1u << 29)) == 0;
		if (type == 0x49484452)  // IHDR
		{
			if (headerSeen || !readHeaderChunk(inBytes, data, length, outHeader))
				return false;
			headerSeen = true;
		}
		else if (!headerSeen)
			return false;  // also the iPhone's CgBI chunk, which changes how the data is coded
		else if (type == 0x49454E44)  // IEND
			return !outHeader.compressed.empty();
		else if (type == 0x49444154)  // IDAT
			outHeader.compressed.append(inBytes, data, length);
		else if (type == 0x74524E53)  // tRNS
			outHeader.transparency = true;
		else if (critical && type != 0x504C5445)  // PLTE
			return false;
		at = data + length + 4;
	}
}

// The bytes the compressed data must inflate to: each row of each pass with its filter byte.
std::uint64_t inflatedSize(const PngHeader& inHeader)
{
	struct Pass { std::uint64_t x0, y0, dx, dy; };
	static constexpr Pass kAdam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
	                                  {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
	static constexpr Pass kWhole[] = {{0, 0, 1, 1}};
	const unsigned bits = storedChannels(inHeader) * inHeader.depth;
	std::uint64_t size = 0;
	auto add = [&](const Pass& inPass) {
		const std::uint64_t columns = inHeader.width > inPass.x0 ? ceilDiv(inHeader.width - inPass.x0, inPass.dx) : 0;
		const std::uint64_t rows = inHeader.height > inPass.y0 ? ceilDiv(inHeader.height - inPass.y0, inPass.dy) : 0;
		if (columns > 0 && rows > 0)
			size += rows * (1 + ceilDiv(columns * bits, 8));
	};
	if (inHeader.interlaced)
		std::for_each(std::begin(kAdam7), std::end(kAdam7), add);
	else
		std::for_each(std::begin(kWhole), std::end(kWhole), add);
	return size;
}

// The most the decoder holds at once: the joined data and the inflated buffer (grown by
// doubling from the library's guess when the guess is short), then the inflated buffer and
// the picture (with one pass beside it when interlaced) and a palette's expansion, then the
// picture and its reduction from 16 to 8 bits.
std::uint64_t pngCost(const PngHeader& inHeader, std::uint64_t inInflated)
{
	const std::uint64_t pixels = inHeader.width * inHeader.height;
	const bool palette = inHeader.colour == 3;
	const std::uint64_t sampleBytes = inHeader.depth == 16 ? 2 : 1;
	const std::uint64_t channels = palette ? 1 : storedChannels(inHeader) + (inHeader.transparency ? 1 : 0);
	const std::uint64_t guess = ceilDiv(inHeader.width * inHeader.depth, 8) * inHeader.height * storedChannels(inHeader) + inHeader.height;
	std::uint64_t inflating = guess;
	while (inflating < inInflated)
		inflating *= 2;
	if (inflating > guess)
		inflating += inflating / 2;  // the old buffer beside the new while it grows
	const std::uint64_t joined = std::max<std::uint64_t>(4096, 2 * inHeader.compressed.size());
	const std::uint64_t picture = pixels * channels * sampleBytes * (inHeader.interlaced ? 3 : 2) / 2;
	const std::uint64_t expanded = palette ? pixels * (inHeader.transparency ? 4 : 3) : 0;
	const std::uint64_t reduced = sampleBytes == 2 ? pixels * channels : 0;
	return std::max({joined + inflating, inflating + picture + expanded, picture + reduced});
}

bool screenPng(const Bytes& inBytes, Plan& outPlan)
{
	PngHeader header;
	if (!readPngChunks(inBytes, header))
		return false;
	const std::uint64_t inflated = inflatedSize(header);
	outPlan.width = static_cast<int>(header.width);
	outPlan.height = static_cast<int>(header.height);
	outPlan.cost = std::max(pngCost(header, inflated), inflated + header.compressed.size());
	if (outPlan.cost + kScalingAllowance > kMaxDecodeBytes || header.compressed.size() > INT32_MAX)
		return false;
	// The decoder inflates without a bound of its own: the data must inflate to exactly what
	// the header needs, here into a buffer of just that size (one byte more would be an error).
	const std::unique_ptr<char[]> check(new char[static_cast<std::size_t>(inflated)]);
	return stbi_zlib_decode_buffer(check.get(), static_cast<int>(inflated), header.compressed.data(),
	                               static_cast<int>(header.compressed.size())) == static_cast<int>(inflated);
}

// ---- the key image ----------------------------------------------------------------------

bool screen(const Bytes& inBytes, Plan& outPlan)
{
	// The decoder's own order: PNG's signature first, then JPEG's opening.
	const bool screened = opensAsPng(inBytes) ? screenPng(inBytes, outPlan) : screenJpeg(inBytes, outPlan);
	return screened && outPlan.cost + kScalingAllowance <= kMaxDecodeBytes;
}

struct ImageFree
{
	void operator()(unsigned char* inPixels) const { stbi_image_free(inPixels); }
};
using DecodedPixels = std::unique_ptr<unsigned char, ImageFree>;

struct Picture
{
	DecodedPixels pixels;
	int width = 0;
	int height = 0;
	int channels = 0;  // 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA
};

constexpr int kKeyChannels = 4;  // RGBA

void appendBytes(void* inContext, void* inData, int inSize)
{
	auto* out = static_cast<Bytes*>(inContext);
	out->append(static_cast<const char*>(inData), static_cast<std::size_t>(inSize));
}

// A scaled pixel of any of the picture's channel counts as RGBA.
void toRgba(const unsigned char* inPixel, int inChannels, unsigned char* outPixel)
{
	const bool colour = inChannels >= 3;
	const bool alpha = inChannels == 2 || inChannels == 4;
	outPixel[0] = inPixel[0];
	outPixel[1] = inPixel[colour ? 1 : 0];
	outPixel[2] = inPixel[colour ? 2 : 0];
	outPixel[3] = alpha ? inPixel[inChannels - 1] : 255;
}

// The picture scaled to fit a square of inSize and centred on it, transparent around it.
bool fitIntoSquare(const Picture& inPicture, int inSize, std::vector<unsigned char>& outSquare)
{
	const int channels = inPicture.channels;
	const double scale = static_cast<double>(inSize) / std::max(inPicture.width, inPicture.height);
	const int width = std::clamp(static_cast<int>(std::lround(inPicture.width * scale)), 1, inSize);
	const int height = std::clamp(static_cast<int>(std::lround(inPicture.height * scale)), 1, inSize);
	std::vector<unsigned char> scaled(static_cast<std::size_t>(width) * height * channels);
	const int alphaChannel = channels == 2 || channels == 4 ? channels - 1 : STBIR_ALPHA_CHANNEL_NONE;
	if (!stbir_resize_uint8_srgb(inPicture.pixels.get(), inPicture.width, inPicture.height, 0, scaled.data(), width,
	                             height, 0, channels, alphaChannel, 0))
		return false;

	outSquare.assign(static_cast<std::size_t>(inSize) * inSize * kKeyChannels, 0);
	const int left = (inSize - width) / 2;
	const int top = (inSize - height) / 2;
	for (int row = 0; row < height; ++row)
		for (int column = 0; column < width; ++column)
			toRgba(&scaled[(static_cast<std::size_t>(row) * width + column) * channels], channels,
			       &outSquare[(static_cast<std::size_t>(top + row) * inSize + left + column) * kKeyChannels]);
	return true;
}

bool decode(const Bytes& inBytes, const Plan& inPlan, Picture& outPicture)
{
	outPicture.pixels.reset(stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(inBytes.data()),
	                                              static_cast<int>(inBytes.size()), &outPicture.width,
	                                              &outPicture.height, &outPicture.channels, 0));
	return outPicture.pixels && outPicture.width == inPlan.width && outPicture.height == inPlan.height &&
	       outPicture.channels >= 1 && outPicture.channels <= 4;
}
}

std::string CoverArt::keyImage(const std::string& inBytes, int inSize)
{
	if (inBytes.empty() || inBytes.size() > kMaxInputBytes || inSize < 1 || inSize > kLargestKey)
		return {};
	Plan plan;
	Picture picture;
	{
		const DecoderBudget budget(kMaxDecodeBytes);
		if (!screen(inBytes, plan) || !decode(inBytes, plan, picture))
			return {};
	}
	std::vector<unsigned char> square;
	if (!fitIntoSquare(picture, inSize, square))
		return {};
	picture.pixels.reset();
	Bytes png;
	if (!stbi_write_png_to_func(&appendBytes, &png, inSize, inSize, kKeyChannels, square.data(), inSize * kKeyChannels) ||
	    png.empty())
		return {};
	return "data:image/png;base64," + Base64::Encode(png);
}
