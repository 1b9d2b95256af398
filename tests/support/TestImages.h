#pragma once

#include <string>

// Picture files for cover art: red on the left half, blue on the right half, all opaque.
//
//     const std::string cover = TestImages::png(300, 300);   // the bytes of a PNG file
//     const std::string photo = TestImages::jpeg("cover-halves-500x500.jpg");
class TestImages
{
public:
	// A PNG file of any size, made in the test.
	static std::string png(int inWidth, int inHeight);
	// A JPEG file from tests/data (made with ffmpeg: the image library's own JPEG writer
	// shifts negative numbers, which the undefined-behaviour sanitizer stops at).
	static std::string jpeg(const std::string& inName);
};
