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
