#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "plugin/controls/KeySettings.h"

using nlohmann::json;

TEST(KeySettings, ReadsEachValueOrItsDefault)
{
	struct Case
	{
		json settings;
		int seekSeconds;
		TimeMode timeMode;
		SpeedStep speedStep;
		VlcHotkey hotkey;
	};
	const Case cases[] = {
		{json::object(), 10, TimeMode::Elapsed, SpeedStep::Faster, VlcHotkey::Snapshot},
		{nullptr, 10, TimeMode::Elapsed, SpeedStep::Faster, VlcHotkey::Snapshot},
		{json::array({1, 2}), 10, TimeMode::Elapsed, SpeedStep::Faster, VlcHotkey::Snapshot},
		{{{"seconds", 30}, {"show", "remaining"}, {"step", "slower"}, {"hotkey", "record"}},
		 30, TimeMode::Remaining, SpeedStep::Slower, VlcHotkey::Record},
		{{{"seconds", "45"}, {"show", "total"}, {"step", "normal"}, {"hotkey", "subtitle-track"}},
		 45, TimeMode::Total, SpeedStep::Normal, VlcHotkey::NextSubtitleTrack},
		{{{"seconds", 1}}, 1, TimeMode::Elapsed, SpeedStep::Faster, VlcHotkey::Snapshot},
		{{{"seconds", 3600}}, 3600, TimeMode::Elapsed, SpeedStep::Faster, VlcHotkey::Snapshot},
		{{{"seconds", 15.0}}, 15, TimeMode::Elapsed, SpeedStep::Faster, VlcHotkey::Snapshot},
		// Values of no use keep the defaults.
		{{{"seconds", 0}}, 10, TimeMode::Elapsed, SpeedStep::Faster, VlcHotkey::Snapshot},
		{{{"seconds", -5}}, 10, TimeMode::Elapsed, SpeedStep::Faster, VlcHotkey::Snapshot},
		{{{"seconds", 3601}}, 10, TimeMode::Elapsed, SpeedStep::Faster, VlcHotkey::Snapshot},
		{{{"seconds", 2.5}}, 10, TimeMode::Elapsed, SpeedStep::Faster, VlcHotkey::Snapshot},
		{{{"seconds", "ten"}}, 10, TimeMode::Elapsed, SpeedStep::Faster, VlcHotkey::Snapshot},
		{{{"seconds", "-5"}}, 10, TimeMode::Elapsed, SpeedStep::Faster, VlcHotkey::Snapshot},
		{{{"seconds", "99999999999"}}, 10, TimeMode::Elapsed, SpeedStep::Faster, VlcHotkey::Snapshot},
		{{{"seconds", true}}, 10, TimeMode::Elapsed, SpeedStep::Faster, VlcHotkey::Snapshot},
		{{{"show", "Remaining"}, {"step", 1}, {"hotkey", "key-snapshot"}},
		 10, TimeMode::Elapsed, SpeedStep::Faster, VlcHotkey::Snapshot},
	};
	for (const Case& c : cases)
	{
		const KeySettings settings = KeySettings::read(c.settings);
		EXPECT_EQ(settings.seekSeconds, c.seekSeconds) << c.settings;
		EXPECT_EQ(settings.timeMode, c.timeMode) << c.settings;
		EXPECT_EQ(settings.speedStep, c.speedStep) << c.settings;
		EXPECT_EQ(settings.hotkey, c.hotkey) << c.settings;
	}
}

TEST(KeySettings, TheTitleOptionsAreOnOnlyWhenTrue)
{
	const KeySettings none = KeySettings::read(json::object());
	EXPECT_FALSE(none.coverArt || none.scroll || none.artist);
	const KeySettings all = KeySettings::read({{"coverArt", true}, {"scroll", true}, {"artist", true}});
	EXPECT_TRUE(all.coverArt && all.scroll && all.artist);
	const KeySettings loose = KeySettings::read({{"coverArt", "true"}, {"scroll", 1}, {"artist", false}});
	EXPECT_FALSE(loose.coverArt || loose.scroll || loose.artist);
}

TEST(KeySettings, ThePressModeIsToggleUnlessNamedExactly)
{
	struct Case
	{
		json settings;
		PressMode mode;
	};
	const Case cases[] = {
		{json::object(), PressMode::Toggle},
		{{{"pressMode", "toggle"}}, PressMode::Toggle},
		{{{"pressMode", "play"}}, PressMode::Play},
		{{{"pressMode", "pause"}}, PressMode::Pause},
		{{{"pressMode", "Pause"}}, PressMode::Toggle},
		{{{"pressMode", 2}}, PressMode::Toggle},
		{{{"pressMode", json::array({"play"})}}, PressMode::Toggle},
		{json("play"), PressMode::Toggle},
	};
	for (const Case& c : cases)
		EXPECT_EQ(KeySettings::read(c.settings).pressMode, c.mode) << c.settings;
}

TEST(KeySettings, TheTimeModesCycleAndAreStoredByName)
{
	EXPECT_EQ(KeySettings::nextTimeMode(TimeMode::Elapsed), TimeMode::Remaining);
	EXPECT_EQ(KeySettings::nextTimeMode(TimeMode::Remaining), TimeMode::Total);
	EXPECT_EQ(KeySettings::nextTimeMode(TimeMode::Total), TimeMode::Elapsed);
	EXPECT_EQ(KeySettings::withTimeMode({{"show", "elapsed"}, {"other", 1}}, TimeMode::Total),
	          json({{"show", "total"}, {"other", 1}}));
	EXPECT_EQ(KeySettings::withTimeMode(nullptr, TimeMode::Remaining), json({{"show", "remaining"}}));
	for (const TimeMode mode : {TimeMode::Elapsed, TimeMode::Remaining, TimeMode::Total})
		EXPECT_EQ(KeySettings::read(KeySettings::withTimeMode(json::object(), mode)).timeMode, mode);
}

TEST(KeySettings, TheEqualizerKeysPresetIsOneOfVlcsIdsAsTextElseOnAndOff)
{
	struct Case
	{
		json preset;
		int read;
	};
	const Case cases[] = {
		{"0", 0},   {"13", 13}, {"17", 17}, {"onoff", KeySettings::kEqualizerOnOff},
		{"18", KeySettings::kEqualizerOnOff},  {"-1", KeySettings::kEqualizerOnOff},
		{"013", KeySettings::kEqualizerOnOff}, {" 13", KeySettings::kEqualizerOnOff},
		{13, KeySettings::kEqualizerOnOff},    {"Rock", KeySettings::kEqualizerOnOff},
	};
	for (const Case& c : cases)
		EXPECT_EQ(KeySettings::read({{"preset", c.preset}}).equalizerPreset, c.read) << c.preset;
	EXPECT_EQ(KeySettings::read(json::object()).equalizerPreset, KeySettings::kEqualizerOnOff);
}

TEST(KeySettings, TheHeldActionAndItsOwnSettingsComeFromHeld)
{
	const json settings = {{"held", {{"action", "com.brisko.vlc.next"}, {"settings", {{"pressMode", "play"}}}}},
	                       {"repeat", true},
	                       {"subtitle", true}};
	const KeySettings read = KeySettings::read(settings);
	EXPECT_EQ(read.heldAction, "com.brisko.vlc.next");
	EXPECT_TRUE(read.repeat);
	EXPECT_TRUE(read.addSubtitle);
	EXPECT_EQ(KeySettings::heldSettingsOf(settings), (json{{"pressMode", "play"}}));
	for (const json& held : {json(), json("com.brisko.vlc.next"), json{{"action", 3}, {"settings", 4}}})
	{
		EXPECT_EQ(KeySettings::heldActionOf({{"held", held}}), "") << held;
		EXPECT_EQ(KeySettings::heldSettingsOf({{"held", held}}), json::object()) << held;
	}
	const KeySettings none = KeySettings::read({{"repeat", "true"}, {"subtitle", 1}});
	EXPECT_FALSE(none.repeat || none.addSubtitle);
}
