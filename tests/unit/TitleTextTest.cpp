#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "plugin/controls/TitleText.h"

namespace
{
const std::string kEllipsis = "\xE2\x80\xA6";
const std::string kReplacement = "\xEF\xBF\xBD";
}

TEST(TitleText, CutsByCharactersNeverInsideASequence)
{
	struct Case { const char* what; std::string text; std::size_t max; std::string fitted; };
	const Case cases[] = {
		{"fits", "Song", 4, "Song"},
		{"one too long", "Songs", 4, "Son" + kEllipsis},
		{"nothing room", "Song", 0, ""},
		{"room for the ellipsis alone", "Song", 1, kEllipsis},
		{"empty", "", 3, ""},
		{"two-byte letters", "Gr\xC3\xBC\xC3\x9F Gott", 4, "Gr\xC3\xBC" + kEllipsis},
		{"two-byte letters that fit", "\xC3\xBC\xC3\xBC\xC3\xBC", 3, "\xC3\xBC\xC3\xBC\xC3\xBC"},
		{"three-byte characters", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xA7", 3, "\xE6\x97\xA5\xE6\x9C\xAC" + kEllipsis},
		{"four-byte characters", "\xF0\x9F\x8E\xB5\xF0\x9F\x8E\xB6\xF0\x9F\x8E\xB7", 2, "\xF0\x9F\x8E\xB5" + kEllipsis},
		{"a stray continuation byte", "a\x80" "b", 3, "a" + kReplacement + "b"},
		{"a sequence cut short at the end", "ab\xE6\x97", 4, "ab" + kReplacement + kReplacement},
		{"an overlong slash", "\xC0\xAF", 2, kReplacement + kReplacement},
		{"a surrogate", "\xED\xA0\x80", 3, kReplacement + kReplacement + kReplacement},
		{"beyond U+10FFFF", "\xF4\x90\x80\x80", 4, kReplacement + kReplacement + kReplacement + kReplacement},
	};
	for (const Case& c : cases)
		EXPECT_EQ(TitleText::fit(c.text, c.max), c.fitted) << c.what;
}

TEST(TitleText, AScrollerMovesALongTitleOneCharacterATickAndStartsOver)
{
	const std::string title = "Caf\xC3\xA9 del Mar";  // 12 characters, then the 3 blanks of the gap
	struct Case { std::uint64_t tick; std::string window; };
	const Case cases[] = {
		{0, "Caf\xC3\xA9 "},
		{3, "\xC3\xA9 del"},
		{10, "ar   "},
		{12, "   Ca"},
		{14, " Caf\xC3\xA9"},
		{15, "Caf\xC3\xA9 "},  // a whole turn
		{15 * 1000000007ULL + 3, "\xC3\xA9 del"},
	};
	for (const Case& c : cases)
		EXPECT_EQ(TitleText::scrollWindow(title, 5, c.tick), c.window) << c.tick;

	EXPECT_EQ(TitleText::scrollWindow("Short", 5, 7), "Short");
	EXPECT_EQ(TitleText::scrollWindow("", 5, 7), "");
	EXPECT_EQ(TitleText::scrollWindow("abc", 0, 2), "");
}
