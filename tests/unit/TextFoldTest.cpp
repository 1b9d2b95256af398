#include <gtest/gtest.h>

#include <string>

#include "player/TextFold.h"

// A playlist item key's "Name contains" against the names VLC gives its items.
TEST(TextFold, NamesMatchWhateverTheirLetterCaseAndLatinAccents)
{
	struct Case
	{
		const char* name;
		const char* typed;
		bool found;
	};
	const Case cases[] = {
		{"Two Voices", "voices", true},
		{"Two Voices", "TWO V", true},
		{"Déjà Vu", "deja vu", true},
		{"DÉJÀ VU", "déjà", true},
		{"Straße", "strasse", true},
		{"Æther", "aeth", true},
		{"Łódź Nights", "lodz", true},
		{"Ελληνικά", "ΕΛΛΗΝ", true},
		{"ПЕСНЯ", "песня", true},
		{"日本の歌", "の歌", true},
		{"Two Voices", "choir", false},
		{"Déjà Vu", "dejavu", false},
		// Bytes that are no character are kept as they are and match only themselves.
		{"broken \xc3 name", "\xc3 n", true},
		{"broken \xc3 name", "broken", true},
	};
	for (const Case& c : cases)
		EXPECT_EQ(TextFold::forMatch(c.name).find(TextFold::forMatch(c.typed)) != std::string::npos, c.found)
		    << c.name << " / " << c.typed;
	EXPECT_EQ(TextFold::forMatch("Été × 2"), "ete × 2");
	EXPECT_EQ(TextFold::forMatch(""), "");
}
