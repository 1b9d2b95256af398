#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ArtFiles.h"
#include "ResidentMemory.h"
#include "TestImages.h"
#include "common/Base64.h"
#include "plugin/deck/CoverArt.h"

// The image library's functions come from the plugin's CoverArt.cpp; only their declarations here.
#include <stb/stb_image.h>

namespace
{
const std::string kKeyImagePrefix = "data:image/png;base64,";

// The PNG file's header with its declared width and height replaced (the header's checksum
// then no longer matches, which a decoder that reads only the header does not check).
std::string withDeclaredSize(std::string inPng, std::uint32_t inWidth, std::uint32_t inHeight)
{
	for (int i = 0; i < 4; ++i)
	{
		inPng[16 + i] = static_cast<char>(inWidth >> (24 - 8 * i));
		inPng[20 + i] = static_cast<char>(inHeight >> (24 - 8 * i));
	}
	return inPng;
}

// The JPEG file with the first marker of the given kind changed by inChange.
template <typename Change>
std::string withSegmentChanged(std::string inJpeg, unsigned char inMarker, Change inChange)
{
	for (std::size_t at = 2; at + 4 < inJpeg.size(); ++at)
		if (static_cast<unsigned char>(inJpeg[at]) == 0xFF && static_cast<unsigned char>(inJpeg[at + 1]) == inMarker)
		{
			inChange(inJpeg, at);
			return inJpeg;
		}
	ADD_FAILURE() << "no such marker";
	return inJpeg;
}

// The bytes a PNG's compressed data inflates to: each row of each pass with its filter byte.
std::uint64_t inflatedSize(const ArtFiles::Header& inHeader)
{
	const int kChannels[] = {1, 0, 3, 1, 2, 0, 4};
	const std::uint64_t bits = static_cast<std::uint64_t>(kChannels[inHeader.colour] * inHeader.depth);
	struct Pass { std::uint32_t x0, y0, dx, dy; };
	const Pass adam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
	const Pass whole[] = {{0, 0, 1, 1}};
	std::uint64_t size = 0;
	for (const Pass& pass : inHeader.interlaced ? std::vector<Pass>(adam7, adam7 + 7) : std::vector<Pass>(whole, whole + 1))
	{
		const std::uint64_t columns = inHeader.width > pass.x0 ? (inHeader.width - pass.x0 + pass.dx - 1) / pass.dx : 0;
		const std::uint64_t rows = inHeader.height > pass.y0 ? (inHeader.height - pass.y0 + pass.dy - 1) / pass.dy : 0;
		if (columns > 0 && rows > 0)
			size += rows * (1 + (columns * bits + 7) / 8);
	}
	return size;
}

// A black picture: compressed data that inflates to exactly what the header needs, and more.
std::string blackPng(const ArtFiles::Header& inHeader, std::int64_t inExtraBytes = 0)
{
	return ArtFiles::png(inHeader, ArtFiles::zeros(inflatedSize(inHeader) + static_cast<std::uint64_t>(inExtraBytes)));
}

// The 89-byte file: fill bytes before the start of image, then four Huffman tables that claim
// 4,080 codes each in segments of 19 bytes, then the end of image.
std::string fillBytesBeforeHuffmanTables()
{
	std::string file = "\xFF\xFF\xD8";
	for (int table = 0; table < 4; ++table)
		file += std::string("\xFF\xC4\x00\x13\x00", 5) + std::string(16, '\xFF');
	return file + "\xFF\xD9";
}

// The JPEG file with its frame header declaring another size.
std::string withFrameSize(const std::string& inJpeg, int inWidth, int inHeight)
{
	return withSegmentChanged(inJpeg, 0xC0, [&](std::string& ioJpeg, std::size_t inAt) {
		ioJpeg[inAt + 5] = static_cast<char>(inHeight >> 8);
		ioJpeg[inAt + 6] = static_cast<char>(inHeight);
		ioJpeg[inAt + 7] = static_cast<char>(inWidth >> 8);
		ioJpeg[inAt + 8] = static_cast<char>(inWidth);
	});
}

struct Decoded
{
	int width = 0;
	int height = 0;
	std::vector<unsigned char> pixels;  // RGBA
	const unsigned char* at(int inX, int inY) const { return &pixels[(static_cast<std::size_t>(inY) * width + inX) * 4]; }
};

// Decodes a key image's data URL back into pixels.
Decoded decodeKeyImage(const std::string& inUrl)
{
	Decoded decoded;
	if (inUrl.rfind(kKeyImagePrefix, 0) != 0)
		return decoded;
	const std::string file = Base64::Decode(inUrl.substr(kKeyImagePrefix.size())).value_or("");
	int channels = 0;
	unsigned char* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(file.data()), static_cast<int>(file.size()),
	                                              &decoded.width, &decoded.height, &channels, 4);
	if (pixels != nullptr)
		decoded.pixels.assign(pixels, pixels + static_cast<std::size_t>(decoded.width) * decoded.height * 4);
	stbi_image_free(pixels);
	return decoded;
}
}

TEST(CoverArt, APictureBecomesAKeySizedPngScaledToFitAndCentred)
{
	struct Case { const char* what; std::string file; int size; };
	const Case cases[] = {
		{"square PNG", TestImages::png(300, 300), CoverArt::kKeySizeHighDensity},
		{"square JPEG", TestImages::jpeg("cover-halves-500x500.jpg"), CoverArt::kKeySize},
		{"tiny PNG, scaled up", TestImages::png(8, 8), CoverArt::kKeySize},
		{"wide PNG", TestImages::png(400, 200), CoverArt::kKeySizeHighDensity},
		{"tall JPEG", TestImages::jpeg("cover-halves-100x300.jpg"), CoverArt::kKeySize},
	};
	for (const Case& c : cases)
	{
		const Decoded key = decodeKeyImage(CoverArt::keyImage(c.file, c.size));
		ASSERT_EQ(key.width, c.size) << c.what;
		ASSERT_EQ(key.height, c.size) << c.what;
		const int mid = c.size / 2;
		const int left = mid - c.size / 12;
		const int right = mid + c.size / 12;
		// The left half stays red and the right half blue (JPEG colours are near, not exact).
		EXPECT_GT(key.at(left, mid)[0], 200) << c.what;
		EXPECT_LT(key.at(left, mid)[2], 60) << c.what;
		EXPECT_GT(key.at(right, mid)[2], 200) << c.what;
		EXPECT_LT(key.at(right, mid)[0], 60) << c.what;
		EXPECT_EQ(key.at(mid, mid)[3], 255) << c.what;
	}
}

TEST(CoverArt, TheSpareRoomOfAnOblongPictureIsTransparent)
{
	const Decoded wide = decodeKeyImage(CoverArt::keyImage(TestImages::png(400, 200), 144));
	ASSERT_EQ(wide.width, 144);
	EXPECT_EQ(wide.at(72, 0)[3], 0);     // above the picture
	EXPECT_EQ(wide.at(72, 143)[3], 0);   // below it
	EXPECT_EQ(wide.at(72, 72)[3], 255);
	const Decoded tall = decodeKeyImage(CoverArt::keyImage(TestImages::png(100, 300), 72));
	ASSERT_EQ(tall.width, 72);
	EXPECT_EQ(tall.at(0, 36)[3], 0);
	EXPECT_EQ(tall.at(71, 36)[3], 0);
	EXPECT_EQ(tall.at(36, 36)[3], 255);
}

TEST(CoverArt, WhatCannotBeMadeIntoAKeyImageGivesNothing)
{
	const std::string good = TestImages::png(64, 64);
	std::string truncated = good.substr(0, good.size() / 2);
	std::string corrupt = good;
	for (std::size_t i = 40; i < corrupt.size() - 12; ++i)
		corrupt[i] = static_cast<char>(corrupt[i] ^ 0x5A);
	// A photo whose coded data is garbled: it may decode to noise, but must not break anything.
	std::string garbledJpeg = TestImages::jpeg("cover-halves-500x500.jpg");
	for (std::size_t i = 700; i < garbledJpeg.size() - 2; i += 7)
		garbledJpeg[i] = static_cast<char>(garbledJpeg[i] ^ 0xA5);
	const std::string photo = TestImages::jpeg("cover-halves-500x500.jpg");
	// More than 256 codes in a Huffman table: the image library would write past its table.
	const std::string tooManyCodes = withSegmentChanged(photo, 0xC4, [](std::string& ioJpeg, std::size_t inAt) {
		ioJpeg[inAt + 5 + 14] = static_cast<char>(0xFF);
		ioJpeg[inAt + 5 + 15] = static_cast<char>(0xFF);
	});
	const std::string progressive = withSegmentChanged(photo, 0xC0, [](std::string& ioJpeg, std::size_t inAt) {
		ioJpeg[inAt + 1] = static_cast<char>(0xC2);
	});
	std::string overLimit = good;
	overLimit.resize(CoverArt::kMaxInputBytes + 1, '\0');  // trailing bytes after a good file

	struct Case { const char* what; std::string file; int size; };
	const Case cases[] = {
		{"empty", "", 72},
		{"text", "<html>404 Not Found</html>", 72},
		{"half a PNG", truncated, 72},
		{"corrupt PNG data", corrupt, 72},
		{"half a JPEG", photo.substr(0, 600), 72},
		{"a Huffman table of too many codes", tooManyCodes, 72},
		{"progressive coding", progressive, 72},
		{"20000 x 20000 declared", withDeclaredSize(good, 20000, 20000), 72},
		{"wider than the cap", withDeclaredSize(good, CoverArt::kMaxSide + 1, 1), 72},
		{"a zero width", withDeclaredSize(good, 0, 64), 72},
		{"a width beyond 2^31", withDeclaredSize(good, 0x80000000u, 64), 72},
		{"more than 4 MiB", overLimit, 72},
		{"a key size of 0", good, 0},
		{"a key size beyond 512", good, 513},
	};
	for (const Case& c : cases)
		EXPECT_EQ(CoverArt::keyImage(c.file, c.size), "") << c.what;

	const std::string noise = CoverArt::keyImage(garbledJpeg, 72);
	EXPECT_TRUE(noise.empty() || decodeKeyImage(noise).width == 72);
}

// Random damage of every kind to both formats, as a crafted or broken cover would bring; under
// the sanitizers this finds the image library's faults that the screening must keep out.
TEST(CoverArt, DamagedFilesGiveAnImageOrNothingAndNeverAFault)
{
	const std::string files[] = {TestImages::jpeg("cover-halves-500x500.jpg"), TestImages::jpeg("cover-halves-100x300.jpg"),
	                             TestImages::png(50, 40)};
	std::mt19937 random(20261222);
	for (int round = 0; round < 600; ++round)
	{
		std::string file = files[round % 3];
		for (int damage = 1 + static_cast<int>(random() % 20); damage > 0; --damage)
			file[random() % file.size()] = static_cast<char>(random());
		if (random() % 4 == 0)
			file.resize(random() % file.size());
		const std::string url = CoverArt::keyImage(file, 72);
		if (!url.empty())
		{
			EXPECT_EQ(decodeKeyImage(url).width, 72) << "round " << round;
		}
	}
}

TEST(CoverArt, APictureAtTheSizeCapIsStillTaken)
{
	const std::string url = CoverArt::keyImage(TestImages::png(CoverArt::kMaxSide, 2), 72);
	EXPECT_EQ(decodeKeyImage(url).width, 72);
}

// Files whose decode would cost far more than a key image is worth, and files that would take
// the image library past its buffers: each is refused from its header or its first bytes, at a
// cost of no more than the file itself, and never reaches the library's decoder.
TEST(CoverArt, ACostlyOrUnsafeFileIsRefusedBeforeItIsDecoded)
{
	const std::string photo = TestImages::jpeg("cover-halves-500x500.jpg");
	struct Case { const char* what; std::string file; };
	const Case cases[] = {
		{"1 x 1 PNG whose data inflates to 4 GiB", ArtFiles::png({1, 1, 8, 2, false}, ArtFiles::zeros(std::uint64_t{4} << 30))},
		{"1 x 1 PNG whose data inflates to 1 GiB", ArtFiles::png({1, 1, 8, 2, false}, ArtFiles::zeros(std::uint64_t{1} << 30))},
		{"PNG data one byte beyond what the header needs", blackPng({64, 64, 8, 2, false}, 1)},
		{"PNG data one byte short", blackPng({64, 64, 8, 2, false}, -1)},
		{"4096 x 4096 PNG, 16-bit RGBA, interlaced", blackPng({4096, 4096, 16, 6, true})},
		{"4000 x 4000 PNG, 8-bit RGB", blackPng({4000, 4000, 8, 2, false})},
		{"2000 x 2000 PNG, 16-bit RGBA", blackPng({2000, 2000, 16, 6, false})},
		{"4096 x 4096 JPEG", withFrameSize(photo, 4096, 4096)},
		{"fill bytes, then Huffman tables of 4,080 codes", fillBytesBeforeHuffmanTables()},
		{"fill bytes before a JPEG with too many codes", "\xFF" + withSegmentChanged(photo, 0xC4, [](std::string& ioJpeg, std::size_t inAt) {
			 ioJpeg[inAt + 5 + 16] = static_cast<char>(0xFF);
		 })},
		{"a Huffman table running past its segment", withSegmentChanged(photo, 0xC4, [](std::string& ioJpeg, std::size_t inAt) {
			 ioJpeg[inAt + 3] = static_cast<char>(ioJpeg[inAt + 3] - 1);
		 })},
	};
	for (const Case& c : cases)
	{
		ResidentMemory::resetPeak();
		const std::size_t before = ResidentMemory::current();
		const auto start = std::chrono::steady_clock::now();
		EXPECT_EQ(CoverArt::keyImage(c.file, 72), "") << c.what;
		if (ResidentMemory::distortedBySanitizers())
			continue;
		EXPECT_LT(ResidentMemory::peak() - before, c.file.size() + (8u << 20)) << c.what;
		// Far below what inflating or decoding any of them takes (seconds).
		EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500)) << c.what;
	}
}

// What the screen lets through is what the decoder reads: data that inflates to exactly what
// the header needs, in every layout, and a JPEG with fill bytes where the decoder skips them.
TEST(CoverArt, EveryLayoutWithinTheBudgetIsTaken)
{
	const std::string photo = TestImages::jpeg("cover-halves-500x500.jpg");
	struct Case { const char* what; std::string file; };
	const Case cases[] = {
		{"8-bit RGB", blackPng({64, 48, 8, 2, false})},
		{"8-bit RGB, interlaced", blackPng({61, 37, 8, 2, true})},
		{"1-bit grey, interlaced", blackPng({3, 5, 1, 0, true})},
		{"4-bit palette", blackPng({33, 20, 4, 3, false})},
		{"16-bit grey and alpha, interlaced", blackPng({9, 300, 16, 4, true})},
		{"1300 x 1300 16-bit RGBA, near the budget", blackPng({1300, 1300, 16, 6, false})},
		{"fill bytes before the start of image", "\xFF\xFF" + photo},
	};
	for (const Case& c : cases)
	{
		ResidentMemory::resetPeak();
		const std::size_t before = ResidentMemory::current();
		const Decoded key = decodeKeyImage(CoverArt::keyImage(c.file, 144));
		EXPECT_EQ(key.width, 144) << c.what;
		if (!ResidentMemory::distortedBySanitizers())
		{
			EXPECT_LT(ResidentMemory::peak() - before, 48u << 20) << c.what;
		}
	}
}
