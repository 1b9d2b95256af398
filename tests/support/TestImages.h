#pragma once

#include <string>

// Picture files made in the test, for cover art: red on the left half, blue on the right half,
// all opaque.
//
//     const std::string cover = TestImages::png(300, 300);   // the bytes of a PNG file
//     server.setArt(TestImages::jpeg(500, 500));
class TestImages
{
public:
	static std::string png(int inWidth, int inHeight);
	static std::string jpeg(int inWidth, int inHeight);
};
