#include "common/EPLJSONParser.h"

#include <iterator>

using nlohmann::json;

namespace
{
// True when no array or object in the text lies deeper than kMaxDepth, counting brackets
// outside strings. The count is exact for JSON, and over any valid beginning of a text;
// where the text goes wrong, the parser stops, so nothing deeper than the count is built.
// (The library's parser callback could count too, but it removes each discarded value with
// a search of its parent, which makes a long array of objects take quadratic time.)
bool shallowEnough(const std::string& inText)
{
	int depth = 0;
	bool inString = false;
	bool escaped = false;
	for (const char character : inText)
	{
		if (inString)
		{
			if (escaped)
				escaped = false;
			else if (character == '\\')
				escaped = true;
			else if (character == '"')
				inString = false;
			continue;
		}
		switch (character)
		{
		case '"':
			inString = true;
			break;
		case '[':
		case '{':
			if (++depth > EPLJSONParser::kMaxDepth)
				return false;
			break;
		case ']':
		case '}':
			// More closing than opening brackets is malformed anyway.
			if (--depth < 0)
				return false;
			break;
		default:
			break;
		}
	}
	return true;
}
}

bool EPLJSONParser::Parse(const std::string& inText, json& outDocument)
{
	outDocument = nullptr;
	// A NUL byte belongs nowhere in JSON text (inside a string it is a control character),
	// but the library's parser takes it as the end of the text and would not look at what
	// follows.
	if (inText.find('\0') != std::string::npos || !shallowEnough(inText))
		return false;
	json document = json::parse(inText, nullptr, false);
	if (document.is_discarded())
		return false;
	outDocument = std::move(document);
	return true;
}

bool EPLJSONParser::Parse(std::istream& inStream, json& outDocument)
{
	const std::string text{std::istreambuf_iterator<char>(inStream), std::istreambuf_iterator<char>()};
	return Parse(text, outDocument);
}
