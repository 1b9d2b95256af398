#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "TestPaths.h"

#include "player/VlcHotkeys.h"
#include "plugin/controls/HotkeyTable.h"

TEST(HotkeyTable, OffersEveryHotkeyOnceUnderItsOwnName)
{
	std::set<VlcHotkey> offered;
	std::set<std::string> labels;
	std::set<std::string> names;
	for (const HotkeyTable::Choice& choice : HotkeyTable::choices())
	{
		EXPECT_TRUE(offered.insert(choice.hotkey).second) << choice.label;
		EXPECT_TRUE(labels.insert(choice.label).second) << choice.label;
		const std::string name = VlcHotkeys::name(choice.hotkey);
		EXPECT_FALSE(name.empty()) << choice.label;
		EXPECT_TRUE(names.insert(name).second) << choice.label << ": " << name;
	}
	const std::vector<VlcHotkey> all = VlcHotkeys::all();
	EXPECT_EQ(offered, std::set<VlcHotkey>(all.begin(), all.end()));
}

TEST(HotkeyTable, ReadableNamesLeadToVlcsNamesAndBack)
{
	struct Case { const char* label; const char* vlcName; };
	const Case cases[] = {
		{"Take snapshot", "snapshot"},
		{"Record", "record"},
		{"Next subtitle track", "subtitle-track"},
		{"Previous subtitle track", "subtitle-revtrack"},
		{"Subtitles on/off", "subtitle-toggle"},
		{"Next audio track", "audio-track"},
		{"Next chapter", "chapter-next"},
		{"Previous chapter", "chapter-prev"},
		{"Next frame", "frame-next"},
		{"Set bookmark 10", "set-bookmark10"},
		{"Play bookmark 1", "play-bookmark1"},
		{"Subtitle sync: mark audio", "subsync-markaudio"},
		{"Subtitle sync: reset", "subsync-reset"},
		{"Subtitles higher", "subpos-up"},
		{"Normal subtitle text", "subtitle-text-scale-normal"},
		{"Clear playlist", "clear-playlist"},
		{"Cycle aspect ratio", "aspect-ratio"},
		{"Short jump forward", "jump+short"},
		{"Mute", "vol-mute"},
	};
	for (const Case& c : cases)
	{
		VlcHotkey hotkey;
		ASSERT_TRUE(HotkeyTable::fromLabel(c.label, hotkey)) << c.label;
		EXPECT_EQ(VlcHotkeys::name(hotkey), c.vlcName) << c.label;
		VlcHotkey back;
		ASSERT_TRUE(VlcHotkeys::fromName(c.vlcName, back)) << c.vlcName;
		EXPECT_EQ(back, hotkey);
		EXPECT_EQ(HotkeyTable::label(back), c.label);
	}
}

TEST(HotkeyTable, AnythingElseIsNoHotkey)
{
	VlcHotkey hotkey = VlcHotkey::Record;
	for (const char* text : {"", "snapshot ", "Snapshot", "key-snapshot", "quit", "snapshot&command=pl_empty", "take snapshot"})
	{
		EXPECT_FALSE(VlcHotkeys::fromName(text, hotkey)) << text;
		EXPECT_FALSE(HotkeyTable::fromLabel(text, hotkey)) << text;
	}
	EXPECT_EQ(hotkey, VlcHotkey::Record);
	EXPECT_EQ(VlcHotkeys::name(static_cast<VlcHotkey>(-1)), "");
	EXPECT_EQ(HotkeyTable::label(static_cast<VlcHotkey>(-1)), "");
}

// The settings page lists the hotkeys from the language files' "hotkey.<VLC name>" entries, in
// their order; the English ones are the table's names, so the key's title matches the menu.
TEST(HotkeyTable, TheEnglishLanguageFileListsEveryHotkeyInTheTablesOrder)
{
	std::ifstream file(TestPaths::sourceDir() + "/sdplugin/en.json");
	ASSERT_TRUE(file.is_open());
	const nlohmann::ordered_json document = nlohmann::ordered_json::parse(file);
	std::vector<std::pair<std::string, std::string>> listed;
	for (const auto& [key, value] : document.at("Localization").items())
		if (key.rfind("hotkey.", 0) == 0)
			listed.emplace_back(key.substr(7), value.get<std::string>());
	std::vector<std::pair<std::string, std::string>> table;
	for (const HotkeyTable::Choice& choice : HotkeyTable::choices())
		table.emplace_back(VlcHotkeys::name(choice.hotkey), choice.label);
	EXPECT_EQ(listed, table);
}
