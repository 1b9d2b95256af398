/*
 * Splits a title into code points once, then cuts or rotates that list and joins it again. Since
 * each entry is a whole valid sequence, no later step has to look at bytes.
 */
#include "plugin/controls/TitleText.h"

namespace
{
const char* const kReplacement = "\xEF\xBF\xBD";

bool isContinuation(unsigned char inByte)
{
	return (inByte & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at inAt, or 0 when none starts there. Overlong
// forms, surrogates and code points beyond U+10FFFF are not valid.
std::size_t sequenceLength(const std::string& inText, std::size_t inAt)
{
	const auto byte = [&](std::size_t inOffset) { return static_cast<unsigned char>(inText[inAt + inOffset]); };
	const unsigned char lead = byte(0);
	std::size_t length = 0;
	unsigned char low = 0x80;
	unsigned char high = 0xBF;
	if (lead < 0x80)
		return 1;
	// C0 and C1 are left out because they could only start overlong forms of ASCII.
	if (lead >= 0xC2 && lead <= 0xDF)
		length = 2;
	else if (lead >= 0xE0 && lead <= 0xEF)
	{
		length = 3;
		// The second byte alone decides the special cases: E0 with less than A0 would be overlong,
		// and ED with more than 9F a surrogate.
		low = lead == 0xE0 ? 0xA0 : 0x80;
		high = lead == 0xED ? 0x9F : 0xBF;
	}
	else if (lead >= 0xF0 && lead <= 0xF4)
	{
		length = 4;
		low = lead == 0xF0 ? 0x90 : 0x80;
		high = lead == 0xF4 ? 0x8F : 0xBF;
	}
	else
		return 0;
	// The size is tested first, so a sequence cut off at the end of the text is never read past
	// it.
	if (inAt + length > inText.size() || byte(1) < low || byte(1) > high)
		return 0;
	for (std::size_t i = 2; i < length; ++i)
		if (!isContinuation(byte(i)))
			return 0;
	return length;
}

std::string joined(const std::vector<std::string>& inCharacters, std::size_t inFrom, std::size_t inCount)
{
	std::string text;
	// With inCount 0 the modulo is not reached, so an empty list is fine here.
	for (std::size_t i = 0; i < inCount; ++i)
		text += inCharacters[(inFrom + i) % inCharacters.size()];
	return text;
}
}

std::vector<std::string> TitleText::characters(const std::string& inText)
{
	std::vector<std::string> characters;
	for (std::size_t at = 0; at < inText.size();)
	{
		const std::size_t length = sequenceLength(inText, at);
		if (length == 0)
		{
			characters.emplace_back(kReplacement);
			// Only one byte is skipped, so a valid character right after a broken lead byte is
			// kept.
			++at;
			continue;
		}
		characters.push_back(inText.substr(at, length));
		at += length;
	}
	return characters;
}

std::string TitleText::fit(const std::string& inText, std::size_t inMaxCharacters)
{
	const std::vector<std::string> all = characters(inText);
	if (all.size() <= inMaxCharacters)
		return joined(all, 0, all.size());
	if (inMaxCharacters == 0)
		return {};
	return joined(all, 0, inMaxCharacters - 1) + kEllipsis;
}

std::string TitleText::scrollWindow(const std::string& inText, std::size_t inWidth, std::uint64_t inTick)
{
	std::vector<std::string> loop = characters(inText);
	if (loop.size() <= inWidth)
		return joined(loop, 0, loop.size());
	for (const std::string& blank : characters(kScrollGap))
		loop.push_back(blank);
	// A title of 17 characters loops over 20 with the gap; at tick 15 a width of 8 shows its last
	// two, three blanks and its first three.
	return joined(loop, static_cast<std::size_t>(inTick % loop.size()), inWidth);
}
