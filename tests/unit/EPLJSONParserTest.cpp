#include <gtest/gtest.h>

#include <sstream>

#include "common/EPLJSONParser.h"

using nlohmann::json;

namespace
{
// Arrays or objects nested `levels` deep around an empty innermost one.
std::string nested(std::size_t levels, bool objects = false)
{
	std::string text;
	for (std::size_t level = 1; level < levels; ++level)
		text += objects ? R"({"a":)" : "[";
	text += objects ? "{}" : "[]";
	for (std::size_t level = 1; level < levels; ++level)
		text += objects ? "}" : "]";
	return text;
}

struct ParseCase
{
	const char* name;
	std::string text;
	bool accepted;
};

const std::size_t kLimit = EPLJSONParser::kMaxDepth;

const ParseCase kParseCases[] = {
	{"a status-like document", R"({"information":{"category":{"meta":{"title":"T"}}},"state":"playing"})", true},
	{"a scalar", "3", true},
	{"arrays at the limit", nested(kLimit), true},
	{"objects at the limit", nested(kLimit, true), true},
	{"arrays one level beyond", nested(kLimit + 1), false},
	{"objects one level beyond", nested(kLimit + 1, true), false},
	{"an object holding arrays beyond the limit", R"({"payload":)" + nested(kLimit) + "}", false},
	{"deep part after a good member", R"({"event":"keyDown","payload":)" + nested(kLimit + 5, true) + "}", false},
	{"brackets inside strings do not count", R"({"a":")" + std::string(1000, '[') + R"(","b":"\"{{{{"})", true},
	{"an escaped backslash ends before the quote", R"(["\\",)" + nested(kLimit) + "]", false},
	{"200,000 levels, whose copy would overflow the stack", nested(200000), false},
	{"200,000 levels left open", std::string(200000, '['), false},
	{"empty text", "", false},
	{"bad syntax", R"({"a":})", false},
	{"a comment", R"(/* c */ {"a":1})", false},
	{"text after the value", R"({"a":1} x)", false},
	// The library's parser would end the text at the NUL and take the document before it.
	{"text after a NUL byte", std::string("{\"a\":1}\0garbage", 15), false},
	{"a NUL byte after the value", std::string("{\"a\":1}\0", 8), false},
	{"two values", "1 2", false},
	{"invalid UTF-8 in a string", "\"\xff\"", false},
};

}

TEST(EPLJSONParser, AcceptsStrictShallowDocumentsFromTextAndStreams)
{
	for (const ParseCase& c : kParseCases)
	{
		SCOPED_TRACE(c.name);
		const json expected = c.accepted ? json::parse(c.text) : json();

		json fromText = "untouched";
		EXPECT_EQ(EPLJSONParser::Parse(c.text, fromText), c.accepted);
		EXPECT_EQ(fromText, expected);

		std::istringstream stream(c.text);
		json fromStream = "untouched";
		EXPECT_EQ(EPLJSONParser::Parse(stream, fromStream), c.accepted);
		EXPECT_EQ(fromStream, expected);
	}
}
