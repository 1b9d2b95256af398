#include "player/TextFold.h"

#include <cstddef>

namespace
{
constexpr char32_t kFirstLatin = 0xC0;
constexpr char32_t kEndLatin = 0x180;

// U+00C0 to U+017F: the base letter of each, or empty text for a code point that is no letter
// with one (the signs for times and division).
const char* const kLatinBases[kEndLatin - kFirstLatin] = {
	"a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",  // U+00C0
	"d", "n", "o", "o", "o", "o", "o", "", "o", "u", "u", "u", "u", "y", "th", "ss",  // U+00D0
	"a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",  // U+00E0
	"d", "n", "o", "o", "o", "o", "o", "", "o", "u", "u", "u", "u", "y", "th", "y",  // U+00F0
	"a", "a", "a", "a", "a", "a", "c", "c", "c", "c", "c", "c", "c", "c", "d", "d",  // U+0100
	"d", "d", "e", "e", "e", "e", "e", "e", "e", "e", "e", "e", "g", "g", "g", "g",  // U+0110
	"g", "g", "g", "g", "h", "h", "h", "h", "i", "i", "i", "i", "i", "i", "i", "i",  // U+0120
	"i", "i", "ij", "ij", "j", "j", "k", "k", "k", "l", "l", "l", "l", "l", "l", "l",  // U+0130
	"l", "l", "l", "n", "n", "n", "n", "n", "n", "n", "n", "n", "o", "o", "o", "o",  // U+0140
	"o", "o", "oe", "oe", "r", "r", "r", "r", "r", "r", "s", "s", "s", "s", "s", "s",  // U+0150
	"s", "s", "t", "t", "t", "t", "t", "t", "u", "u", "u", "u", "u", "u", "u", "u",  // U+0160
	"u", "u", "u", "u", "w", "w", "y", "y", "y", "z", "z", "z", "z", "z", "z", "s",  // U+0170
};

// A code point from U+0080 to U+07FF as its two bytes.
void appendTwoBytes(char32_t inCodePoint, std::string& ioText)
{
	ioText += static_cast<char>(0xC0 | (inCodePoint >> 6));
	ioText += static_cast<char>(0x80 | (inCodePoint & 0x3F));
}

// The small letter of a Greek or Cyrillic capital, else the code point itself.
char32_t smallLetter(char32_t inCodePoint)
{
	if ((inCodePoint >= 0x391 && inCodePoint <= 0x3A9 && inCodePoint != 0x3A2) ||
	    (inCodePoint >= 0x410 && inCodePoint <= 0x42F))
		return inCodePoint + 0x20;
	if (inCodePoint >= 0x400 && inCodePoint <= 0x40F)
		return inCodePoint + 0x50;
	return inCodePoint;
}

bool isContinuation(unsigned char inByte)
{
	return (inByte & 0xC0) == 0x80;
}
}

std::string TextFold::forMatch(const std::string& inText)
{
	std::string folded;
	folded.reserve(inText.size());
	for (std::size_t at = 0; at < inText.size();)
	{
		const auto byte = static_cast<unsigned char>(inText[at]);
		if (byte < 0x80)
		{
			folded += static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte);
			++at;
			continue;
		}
		// Two-byte sequences hold every letter folded here; anything else is copied.
		if ((byte & 0xE0) == 0xC0 && at + 1 < inText.size() && isContinuation(static_cast<unsigned char>(inText[at + 1])))
		{
			const char32_t codePoint =
			    (static_cast<char32_t>(byte & 0x1F) << 6) | (static_cast<unsigned char>(inText[at + 1]) & 0x3F);
			const char* const base =
			    codePoint >= kFirstLatin && codePoint < kEndLatin ? kLatinBases[codePoint - kFirstLatin] : "";
			if (*base != '\0')
				folded += base;
			else if (codePoint >= 0x80)
				appendTwoBytes(smallLetter(codePoint), folded);
			else
				folded.append(inText, at, 2);  // an overlong form: kept as its bytes
			at += 2;
			continue;
		}
		folded += static_cast<char>(byte);
		++at;
	}
	return folded;
}
