#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// One pass over a JSON text that judges it as the JSON library's strict parse does, byte for
// byte: a byte order mark only at the start, space, tab, line feed and carriage return as
// whitespace, the library's number grammar (and its refusal of a number too large for a
// double), strings of well-formed UTF-8 without control characters, escapes with paired
// surrogates; no array or object deeper than EPLJSONParser::kMaxDepth. A reader walks the
// text with it, decoding only the values it keeps; whatever it skips is checked where it
// lies, never copied.
//
//     StrictJsonScanner scanner(text);
//     if (!scanner.skipByteOrderMark() || !scanner.skipValue(0) || !scanner.finish())
//         ... not what EPLJSONParser::Parse takes ...
//
// Each step starts after whitespace and returns false at the first fault; after a false the
// scanner's place means nothing.
class StrictJsonScanner
{
public:
	explicit StrictJsonScanner(const std::string& inText);

	// Steps over a UTF-8 byte order mark at the start; false for a broken one.
	bool skipByteOrderMark();

	// The byte that begins the next token, after whitespace: 0..255, or -1 at the end.
	int peek()
	{
		// Most tokens follow no whitespace, or a run of it.
		if (mAt != mEnd && static_cast<unsigned char>(*mAt) > ' ')
			return static_cast<unsigned char>(*mAt);
		return peekAfterWhitespace();
	}
	// Steps over the byte peek() gave.
	void advance() { ++mAt; }
	// Steps over inByte if the next token is it.
	bool consume(char inByte);

	// The value that begins here, checked and dropped; inDepth counts the arrays and
	// objects around it.
	bool skipValue(int inDepth);
	// A string, number, true, false or null that begins here, decoded as the library
	// decodes it.
	bool readScalar(nlohmann::json& outValue);
	// A member's name that begins here: outName views the text when the name has no
	// escapes, else ioBuffer with the name decoded.
	bool readName(std::string_view& outName, std::string& ioBuffer);

	// True when only whitespace follows (a NUL byte is not whitespace, as EPLJSONParser::Parse
	// refuses it too).
	bool finish();

private:
	int peekAfterWhitespace();
	bool scanString(std::string* outValue);
	bool scanEscape(std::string* outValue);
	bool scanCodePoint(std::uint32_t& outCodePoint);
	bool scanUtf8(unsigned char inLead);
	bool scanNumber(nlohmann::json* outValue);
	bool skipDigits();
	bool scanLiteral(const char* inWord, std::size_t inLength);
	bool skipScalar();

	const char* mAt;
	const char* mEnd;
	bool mEscaped = false;  // whether the last string scanned had an escape
};
