#pragma once

#include <cstddef>
#include <string>

// Cover art made into a key image: a PNG or JPEG file's bytes in, a square PNG data URL out,
// the picture scaled to fit and centred on a transparent ground.
//
//     std::string bytes;
//     if (client.getArt(bytes, result))
//         image = CoverArt::keyImage(bytes, CoverArt::kKeySizeHighDensity);
//     // an empty image restores the key's own picture
//
// Anything that cannot be made into an image gives the empty string: an input beyond
// kMaxInputBytes, a file that is neither PNG nor JPEG, a broken one, or one whose header
// declares more than kMaxSide pixels on a side, which is refused before anything is decoded.
class CoverArt
{
public:
	static constexpr std::size_t kMaxInputBytes = 4 * 1024 * 1024;
	static constexpr int kMaxSide = 4096;
	static constexpr int kKeySize = 72;
	static constexpr int kKeySizeHighDensity = 144;

	// "data:image/png;base64,..." of an inSize × inSize picture (inSize from 1 to 512), or empty.
	static std::string keyImage(const std::string& inBytes, int inSize);
};
