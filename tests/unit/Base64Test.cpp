#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/Base64.h"

// RFC 4648's test vectors (section 10), bytes beyond ASCII, and the two characters that set
// this alphabet apart from the URL-safe one.
TEST(Base64, EncodesAndDecodesAsRfc4648)
{
	struct Case
	{
		std::string bytes;
		const char* text;
	};
	const Case cases[] = {
		{"", ""},
		{"f", "Zg=="},
		{"fo", "Zm8="},
		{"foo", "Zm9v"},
		{"foob", "Zm9vYg=="},
		{"fooba", "Zm9vYmE="},
		{"foobar", "Zm9vYmFy"},
		{":", "Og=="},
		{std::string("\xfb\xff\xbf", 3), "+/+/"},
		{std::string("\0\0\0\xff", 4), "AAAA/w=="},
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(Base64::Encode(c.bytes), c.text) << c.text;
		EXPECT_EQ(Base64::Decode(c.text), c.bytes) << c.text;
	}
}

TEST(Base64, RefusesTextThatIsNotPaddedBase64)
{
	const char* const cases[] = {"Zg", "Zg=", "Zm9v!A==", "Z===", "Zm=v", "Zg==Zm9v", "Zm9v\n", "-_-_"};
	for (const char* text : cases)
		EXPECT_EQ(Base64::Decode(text), std::nullopt) << text;
}
