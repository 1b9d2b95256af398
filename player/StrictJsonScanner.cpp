#include "player/StrictJsonScanner.h"

#include <array>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "common/EPLJSONParser.h"
#include "player/HexDigit.h"

using nlohmann::json;

namespace
{
// What a byte is inside a string.
enum ByteClass : unsigned char
{
	kPlain,      // taken as it is
	kQuote,      // ends the string
	kBackslash,  // begins an escape
	kBad,        // a control character, or a byte that no UTF-8 character begins with
	kLead,       // begins a character of two to four bytes (see kSequences)
};

// The well-formed UTF-8 sequences by their first byte: the range of the second byte, and how
// many bytes of 80..BF follow it. The narrower second bytes leave out the overlong forms, the
// surrogates (ED A0..BF) and what lies above U+10FFFF (F4 90..).
struct Sequence
{
	unsigned char low;
	unsigned char high;
	unsigned char more;
};

constexpr Sequence sequenceOf(unsigned inLead)
{
	if (inLead >= 0xC2 && inLead <= 0xDF)
		return {0x80, 0xBF, 0};
	if (inLead == 0xE0)
		return {0xA0, 0xBF, 1};
	if (inLead == 0xED)
		return {0x80, 0x9F, 1};
	if (inLead >= 0xE1 && inLead <= 0xEF)
		return {0x80, 0xBF, 1};
	if (inLead == 0xF0)
		return {0x90, 0xBF, 2};
	if (inLead >= 0xF1 && inLead <= 0xF3)
		return {0x80, 0xBF, 2};
	if (inLead == 0xF4)
		return {0x80, 0x8F, 2};
	return {0, 0, 0};
}

constexpr std::array<ByteClass, 256> classTable()
{
	std::array<ByteClass, 256> table{};
	for (unsigned byte = 0; byte < 256; ++byte)
	{
		if (byte < 0x20)
			table[byte] = kBad;
		else if (byte == '"')
			table[byte] = kQuote;
		else if (byte == '\\')
			table[byte] = kBackslash;
		else if (byte < 0x80)
			table[byte] = kPlain;
		else
			table[byte] = sequenceOf(byte).low != 0 ? kLead : kBad;
	}
	return table;
}

constexpr std::array<ByteClass, 256> kClasses = classTable();

constexpr std::array<Sequence, 256> sequenceTable()
{
	std::array<Sequence, 256> table{};
	for (unsigned byte = 0; byte < 256; ++byte)
		table[byte] = sequenceOf(byte);
	return table;
}

constexpr std::array<Sequence, 256> kSequences = sequenceTable();

// The escapes of one character and what each stands for.
constexpr std::array<char, 256> escapeTable()
{
	std::array<char, 256> table{};
	table['"'] = '"';
	table['\\'] = '\\';
	table['/'] = '/';
	table['b'] = '\b';
	table['f'] = '\f';
	table['n'] = '\n';
	table['r'] = '\r';
	table['t'] = '\t';
	return table;
}

constexpr std::array<char, 256> kEscapes = escapeTable();

bool isDigit(char inByte)
{
	return inByte >= '0' && inByte <= '9';
}

void appendUtf8(std::uint32_t inCodePoint, std::string& ioText)
{
	if (inCodePoint < 0x80)
	{
		ioText += static_cast<char>(inCodePoint);
	}
	else if (inCodePoint < 0x800)
	{
		ioText += static_cast<char>(0xC0 | (inCodePoint >> 6));
		ioText += static_cast<char>(0x80 | (inCodePoint & 0x3F));
	}
	else if (inCodePoint < 0x10000)
	{
		ioText += static_cast<char>(0xE0 | (inCodePoint >> 12));
		ioText += static_cast<char>(0x80 | ((inCodePoint >> 6) & 0x3F));
		ioText += static_cast<char>(0x80 | (inCodePoint & 0x3F));
	}
	else
	{
		ioText += static_cast<char>(0xF0 | (inCodePoint >> 18));
		ioText += static_cast<char>(0x80 | ((inCodePoint >> 12) & 0x3F));
		ioText += static_cast<char>(0x80 | ((inCodePoint >> 6) & 0x3F));
		ioText += static_cast<char>(0x80 | (inCodePoint & 0x3F));
	}
}

// The number's double as the library computes it: strtod over the text with the locale's
// decimal point (its first byte) in place of '.'.
double toDouble(const char* inBegin, const char* inEnd)
{
	const std::size_t length = static_cast<std::size_t>(inEnd - inBegin);
	const lconv* locale = std::localeconv();
	const char point = (locale == nullptr || locale->decimal_point == nullptr) ? '.' : *locale->decimal_point;
	char shortText[64];
	std::string longText;
	char* text = shortText;
	if (length >= sizeof shortText)
	{
		longText.resize(length);
		text = &longText[0];
	}
	for (std::size_t index = 0; index < length; ++index)
		text[index] = inBegin[index] == '.' ? point : inBegin[index];
	text[length] = '\0';
	return std::strtod(text, nullptr);
}

// The integer of the digits, false when it does not fit in 64 bits.
bool toUnsigned(const char* inBegin, const char* inEnd, std::uint64_t& outValue)
{
	constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
	std::uint64_t value = 0;
	for (const char* at = inBegin; at != inEnd; ++at)
	{
		const auto digit = static_cast<std::uint64_t>(*at - '0');
		if (value > (kMax - digit) / 10)
			return false;
		value = value * 10 + digit;
	}
	outValue = value;
	return true;
}

// A double below 10^308 is finite, whatever strtod rounds it to; DBL_MAX is 1.8e308.
constexpr std::ptrdiff_t kSurelyFiniteDigits = std::numeric_limits<double>::max_exponent10;
}

StrictJsonScanner::StrictJsonScanner(const std::string& inText)
	: mAt(inText.data()), mEnd(inText.data() + inText.size())
{
}

bool StrictJsonScanner::skipByteOrderMark()
{
	if (mAt == mEnd || static_cast<unsigned char>(*mAt) != 0xEF)
		return true;
	if (mEnd - mAt < 3 || static_cast<unsigned char>(mAt[1]) != 0xBB || static_cast<unsigned char>(mAt[2]) != 0xBF)
		return false;
	mAt += 3;
	return true;
}

int StrictJsonScanner::peekAfterWhitespace()
{
	while (mAt != mEnd && (*mAt == ' ' || *mAt == '\n' || *mAt == '\r' || *mAt == '\t'))
		++mAt;
	return mAt == mEnd ? -1 : static_cast<unsigned char>(*mAt);
}

bool StrictJsonScanner::consume(char inByte)
{
	if (peek() != static_cast<unsigned char>(inByte))
		return false;
	++mAt;
	return true;
}

bool StrictJsonScanner::finish()
{
	return peek() == -1;
}

bool StrictJsonScanner::skipValue(int inDepth)
{
	// The arrays and objects open inside the value, one bit each (1 for an object), the
	// innermost lowest: no more than kMaxDepth of them.
	std::uint64_t objects = 0;
	int open = 0;
	while (true)
	{
		// A value begins here.
		const int next = peek();
		bool complete = true;
		if (next == '{' || next == '[')
		{
			if (inDepth + open + 1 > EPLJSONParser::kMaxDepth)
				return false;
			++mAt;
			const bool object = next == '{';
			if (!consume(object ? '}' : ']'))
			{
				objects = (objects << 1) | (object ? 1 : 0);
				++open;
				complete = false;
				if (object && (peek() != '"' || !scanString(nullptr) || !consume(':')))
					return false;
			}
		}
		else if (!skipScalar())
		{
			return false;
		}
		if (!complete)
			continue;
		// After a value: close what ends here, up to the next value.
		while (true)
		{
			if (open == 0)
				return true;
			const bool object = (objects & 1) != 0;
			if (consume(','))
			{
				if (object && (peek() != '"' || !scanString(nullptr) || !consume(':')))
					return false;
				break;
			}
			if (!consume(object ? '}' : ']'))
				return false;
			objects >>= 1;
			--open;
		}
	}
}

bool StrictJsonScanner::skipScalar()
{
	switch (peek())
	{
	case '"':
		return scanString(nullptr);
	case 't':
		return scanLiteral("true", 4);
	case 'f':
		return scanLiteral("false", 5);
	case 'n':
		return scanLiteral("null", 4);
	default:
		return scanNumber(nullptr);
	}
}

bool StrictJsonScanner::readScalar(json& outValue)
{
	switch (peek())
	{
	case '"':
		outValue = std::string();
		return scanString(&outValue.get_ref<std::string&>());
	case 't':
		outValue = true;
		return scanLiteral("true", 4);
	case 'f':
		outValue = false;
		return scanLiteral("false", 5);
	case 'n':
		outValue = nullptr;
		return scanLiteral("null", 4);
	default:
		return scanNumber(&outValue);
	}
}

bool StrictJsonScanner::readName(std::string_view& outName, std::string& ioBuffer)
{
	if (peek() != '"')
		return false;
	const char* start = mAt;
	if (!scanString(nullptr))
		return false;
	if (!mEscaped)
	{
		outName = std::string_view(start + 1, static_cast<std::size_t>(mAt - start - 2));
		return true;
	}
	// Rare: read it again, decoding.
	mAt = start;
	ioBuffer.clear();
	scanString(&ioBuffer);
	outName = ioBuffer;
	return true;
}

bool StrictJsonScanner::scanLiteral(const char* inWord, std::size_t inLength)
{
	if (static_cast<std::size_t>(mEnd - mAt) < inLength)
		return false;
	for (std::size_t index = 0; index < inLength; ++index)
		if (mAt[index] != inWord[index])
			return false;
	mAt += inLength;
	return true;
}

bool StrictJsonScanner::scanString(std::string* outValue)
{
	mEscaped = false;
	++mAt;  // the opening quote
	while (true)
	{
		const char* run = mAt;
		while (mAt != mEnd && kClasses[static_cast<unsigned char>(*mAt)] == kPlain)
			++mAt;
		if (outValue != nullptr)
			outValue->append(run, mAt);
		if (mAt == mEnd)
			return false;
		const auto byte = static_cast<unsigned char>(*mAt);
		switch (kClasses[byte])
		{
		case kQuote:
			++mAt;
			return true;
		case kBackslash:
			mEscaped = true;
			if (!scanEscape(outValue))
				return false;
			break;
		case kLead:
			run = mAt;
			if (!scanUtf8(byte))
				return false;
			if (outValue != nullptr)
				outValue->append(run, mAt);
			break;
		default:
			return false;
		}
	}
}

bool StrictJsonScanner::scanUtf8(unsigned char inLead)
{
	const Sequence& sequence = kSequences[inLead];
	if (mEnd - mAt < 2 + sequence.more)
		return false;
	const auto second = static_cast<unsigned char>(mAt[1]);
	if (second < sequence.low || second > sequence.high)
		return false;
	for (int index = 0; index < sequence.more; ++index)
	{
		const auto next = static_cast<unsigned char>(mAt[2 + index]);
		if (next < 0x80 || next > 0xBF)
			return false;
	}
	mAt += 2 + sequence.more;
	return true;
}

bool StrictJsonScanner::scanEscape(std::string* outValue)
{
	++mAt;  // the backslash
	if (mAt == mEnd)
		return false;
	const char kind = *mAt;
	if (kind != 'u')
	{
		const char replacement = kEscapes[static_cast<unsigned char>(kind)];
		if (replacement == 0)
			return false;
		++mAt;
		if (outValue != nullptr)
			*outValue += replacement;
		return true;
	}
	++mAt;
	std::uint32_t codePoint = 0;
	if (!scanCodePoint(codePoint))
		return false;
	if (codePoint >= 0xDC00 && codePoint <= 0xDFFF)
		return false;  // a low surrogate with no high one before it
	if (codePoint >= 0xD800 && codePoint <= 0xDBFF)
	{
		// A high surrogate: the low one must follow as an escape.
		std::uint32_t low = 0;
		if (mEnd - mAt < 2 || mAt[0] != '\\' || mAt[1] != 'u')
			return false;
		mAt += 2;
		if (!scanCodePoint(low) || low < 0xDC00 || low > 0xDFFF)
			return false;
		codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (low - 0xDC00);
	}
	if (outValue != nullptr)
		appendUtf8(codePoint, *outValue);
	return true;
}

bool StrictJsonScanner::scanCodePoint(std::uint32_t& outCodePoint)
{
	if (mEnd - mAt < 4)
		return false;
	std::uint32_t codePoint = 0;
	for (int index = 0; index < 4; ++index)
	{
		const int digit = HexDigit::value(mAt[index]);
		if (digit < 0)
			return false;
		codePoint = (codePoint << 4) | static_cast<std::uint32_t>(digit);
	}
	mAt += 4;
	outCodePoint = codePoint;
	return true;
}

// One or more decimal digits; false when none comes.
bool StrictJsonScanner::skipDigits()
{
	if (mAt == mEnd || !isDigit(*mAt))
		return false;
	while (mAt != mEnd && isDigit(*mAt))
		++mAt;
	return true;
}

bool StrictJsonScanner::scanNumber(json* outValue)
{
	// -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
	const char* start = mAt;
	const bool negative = mAt != mEnd && *mAt == '-';
	if (negative)
		++mAt;
	const char* digits = mAt;
	if (mAt != mEnd && *mAt == '0')
		++mAt;
	else if (!skipDigits())
		return false;
	const char* integerEnd = mAt;
	bool fraction = false;
	bool exponent = false;
	if (mAt != mEnd && *mAt == '.')
	{
		++mAt;
		if (!skipDigits())
			return false;
		fraction = true;
	}
	if (mAt != mEnd && (*mAt == 'e' || *mAt == 'E'))
	{
		++mAt;
		if (mAt != mEnd && (*mAt == '+' || *mAt == '-'))
			++mAt;
		if (!skipDigits())
			return false;
		exponent = true;
	}

	// An integer that fits is one, of the library's signed type when negative; any other
	// number is a double, and the library refuses one too large for a double.
	if (outValue != nullptr && !fraction && !exponent)
	{
		std::uint64_t magnitude = 0;
		constexpr auto kLowest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1;
		if (toUnsigned(digits, integerEnd, magnitude) && (!negative || magnitude <= kLowest))
		{
			if (!negative)
				*outValue = magnitude;
			else if (magnitude == kLowest)
				*outValue = std::numeric_limits<std::int64_t>::min();
			else
				*outValue = -static_cast<std::int64_t>(magnitude);
			return true;
		}
	}
	if (outValue == nullptr && !exponent && integerEnd - digits <= kSurelyFiniteDigits)
		return true;
	const double value = toDouble(start, mAt);
	if (!std::isfinite(value))
		return false;
	if (outValue != nullptr)
		*outValue = value;
	return true;
}
