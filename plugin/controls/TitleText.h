#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Titles cut to what a key can show, counted in characters (Unicode code points) rather than
// bytes, so that a cut never falls inside a UTF-8 sequence. Bytes that are not valid UTF-8
// come out as U+FFFD, so the result is always valid UTF-8.
//
//     TitleText::fit("Bohemian Rhapsody", 8)           // "Bohemia…"
//     TitleText::scrollWindow("Bohemian Rhapsody", 8, tick++)   // one step further each tick
class TitleText
{
public:
	// The text split into its characters, each one a UTF-8 sequence.
	static std::vector<std::string> characters(const std::string& inText);
	// The text itself when it has at most inMaxCharacters characters, else its start and "…",
	// inMaxCharacters in all.
	static std::string fit(const std::string& inText, std::size_t inMaxCharacters);
	// The inWidth characters to show at a tick of a scroller: a text that fits stands still; a
	// longer one moves one character a tick and starts over after kScrollGap.
	static std::string scrollWindow(const std::string& inText, std::size_t inWidth, std::uint64_t inTick);

	static constexpr const char* kEllipsis = "\xE2\x80\xA6";
	static constexpr const char* kScrollGap = "   ";
};
