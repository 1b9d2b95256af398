#include "TestImages.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "TestPaths.h"

// The image library's functions come from the plugin's CoverArt.cpp; only their declarations here.
#include <stb/stb_image_write.h>

namespace
{
void appendBytes(void* inContext, void* inData, int inSize)
{
	static_cast<std::string*>(inContext)->append(static_cast<const char*>(inData), static_cast<std::size_t>(inSize));
}

std::vector<unsigned char> halves(int inWidth, int inHeight)
{
	std::vector<unsigned char> pixels;
	for (int y = 0; y < inHeight; ++y)
		for (int x = 0; x < inWidth; ++x)
		{
			const bool left = x < inWidth / 2;
			pixels.insert(pixels.end(), {static_cast<unsigned char>(left ? 255 : 0), 0, static_cast<unsigned char>(left ? 0 : 255), 255});
		}
	return pixels;
}
}

std::string TestImages::png(int inWidth, int inHeight)
{
	const std::vector<unsigned char> pixels = halves(inWidth, inHeight);
	std::string file;
	stbi_write_png_to_func(&appendBytes, &file, inWidth, inHeight, 4, pixels.data(), inWidth * 4);
	return file;
}

std::string TestImages::jpeg(const std::string& inName)
{
	std::ifstream file(TestPaths::sourceDir() + "/tests/data/" + inName, std::ios::binary);
	return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}
