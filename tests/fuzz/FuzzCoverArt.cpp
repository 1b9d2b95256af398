// Cover art as VLC serves it: any bytes through the screen, the decode, the scaling and the
// PNG written back. What comes out is either nothing or a key image that decodes to a square
// of the key's size.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/Base64.h"
#include "plugin/deck/CoverArt.h"

// The image library's functions come from the plugin's CoverArt.cpp; only their declarations here.
#include <stb/stb_image.h>

namespace
{
const std::string kPrefix = "data:image/png;base64,";

bool isKeyImage(const std::string& inUrl, int inSize)
{
	if (inUrl.rfind(kPrefix, 0) != 0)
		return false;
	const std::string file = Base64::Decode(inUrl.substr(kPrefix.size())).value_or("");
	int width = 0;
	int height = 0;
	int channels = 0;
	unsigned char* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(file.data()), static_cast<int>(file.size()),
	                                              &width, &height, &channels, 4);
	stbi_image_free(pixels);
	return pixels != nullptr && width == inSize && height == inSize && channels == 4;
}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
	const std::string file(reinterpret_cast<const char*>(inData), inSize);
	const std::string url = CoverArt::keyImage(file, CoverArt::kKeySize);
	if (!url.empty() && !isKeyImage(url, CoverArt::kKeySize))
		__builtin_trap();
	return 0;
}
