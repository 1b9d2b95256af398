#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <websocketpp/base64/base64.hpp>

#include "TestImages.h"
#include "plugin/CoverArt.h"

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
	const std::string file = websocketpp::base64_decode(inUrl.substr(kKeyImagePrefix.size()));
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
