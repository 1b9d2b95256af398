#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "InProcessPlugin.h"
#include "PluginFrames.h"
#include "player/DecimalText.h"
#include "plugin/controls/ControlSettings.h"
#include "plugin/controls/Controls.h"

using nlohmann::json;
using namespace PluginFrames;

// One table: a setting means the same on every control that reads it. Each control that reads
// a whole number is used with each value, through the plugin, and what it asks of VLC shows
// how it read the value: the value itself, or the control's own default.
namespace
{
const std::string kSeek = "/requests/status.json?command=seek&val=";
const std::string kVolume = "/requests/status.json?command=volume&val=";

std::string signedNumber(int inValue)
{
	return (inValue >= 0 ? "+" : "") + std::to_string(inValue);
}

// A control that reads a whole number: how to use it with settings, and the request that a
// reading gives. VLC's volume is 256 and its time 0:07 (FakeVlcServer's sample status).
struct WholeNumberReader
{
	const char* action;
	std::function<void(InProcessPlugin&, const std::string&, const json&)> use;
	std::function<std::string(int)> request;
};

void pressWith(InProcessPlugin& ioHarness, const std::string& inAction, const json& inSettings)
{
	ioHarness.deck.press(inAction, "control", {{"settings", inSettings}});
}

void turnWith(InProcessPlugin& ioHarness, const std::string& inAction, const json& inSettings)
{
	ioHarness.connected.host.sendText(
	    keyEvent("dialRotate", inAction, "control", "DEVICE-1", dialPayload({{"ticks", 1}}, inSettings)));
}

// A playlist item key: presses in a playlist of twelve items ("Item 1" has id 10).
void pressInAPlaylist(InProcessPlugin& ioHarness, const std::string& inAction, const json& inSettings)
{
	ioHarness.vlc.setPlaylist(FakeVlcServer::playlistOf(12, 1));
	pressWith(ioHarness, inAction, inSettings);
}

// The commands among the targets: the status and the playlist that a control reads are left out.
std::vector<std::string> commandsOf(std::vector<std::string> inTargets)
{
	inTargets.erase(std::remove_if(inTargets.begin(), inTargets.end(),
	                               [](const std::string& inTarget) {
		                               return inTarget == "/requests/status.json" ||
		                                      inTarget == "/requests/playlist.json";
	                               }),
	                inTargets.end());
	return inTargets;
}

const WholeNumberReader kReaders[] = {
	{ControlIds::kSeekBack, pressWith, [](int inSeconds) { return kSeek + signedNumber(-inSeconds); }},
	{ControlIds::kSeekForward, pressWith, [](int inSeconds) { return kSeek + signedNumber(inSeconds); }},
	{ControlIds::kSeekDial, turnWith, [](int inSeconds) { return kSeek + signedNumber(inSeconds); }},
	// A volume key's step is in VLC's units, the dial's in percent.
	{ControlIds::kVolumeUp, pressWith, [](int inUnits) { return kVolume + signedNumber(inUnits); }},
	{ControlIds::kVolumeDown, pressWith, [](int inUnits) { return kVolume + signedNumber(-inUnits); }},
	{ControlIds::kVolumeDial, turnWith,
	 [](int inPercent) { return kVolume + signedNumber(static_cast<int>(std::lround(inPercent * 2.56))); }},
	{ControlIds::kDelayDial, turnWith,
	 [](int inMilliseconds) { return "/requests/status.json?command=subdelay&val=" + DecimalText::format(inMilliseconds / 1000.0, 3); }},
	{ControlIds::kPlaylistItem, pressInAPlaylist,
	 [](int inPosition) { return "/requests/browse.json?command=pl_play&id=" + std::to_string(9 + inPosition); }},
};

const WholeNumberReader* readerOf(const std::string& inAction)
{
	for (const WholeNumberReader& reader : kReaders)
		if (inAction == reader.action)
			return &reader;
	return nullptr;
}

struct Value
{
	const char* what;
	json value;
	bool isSeven;  // read as 7; else as the control's default
};

const Value kValues[] = {
	{"a number", 7, true},
	{"a whole number written with a fraction", 7.0, true},
	{"digits, as the settings pages write them", "7", true},
	{"digits with a leading zero", "007", true},
	{"a blank before the digits", " 7", false},
	{"a blank after them", "7 ", false},
	{"a sign", "+7", false},
	{"a fraction in text", "7.0", false},
	{"an exponent", "7e0", false},
	{"a fraction", 7.5, false},
	{"zero", 0, false},
	{"zero as text", "0", false},
	{"negative", -7, false},
	{"empty text", "", false},
	{"true", true, false},
	{"an array", json::array({7}), false},
	{"more digits than any setting takes", "0000000007", false},
	{"a number beyond every range", 1e12, false},
};
}

TEST(ControlSettings, AWholeNumberMeansTheSameOnEveryControlThatReadsIt)
{
	InProcessPlugin harness(std::nullopt);
	ASSERT_TRUE(harness.connected.registered());
	harness.connectVlc();
	for (const Control& control : Controls::all())
		harness.deck.appear(control.action, "control-" + std::string(control.image));
	ASSERT_TRUE(harness.deck.settle());

	for (const Control& control : Controls::all())
	{
		for (const ControlSetting& setting : control.settings)
		{
			if (setting.kind != SettingKind::WholeNumber)
				continue;
			const WholeNumberReader* reader = readerOf(control.action);
			ASSERT_NE(reader, nullptr) << control.action << " reads \"" << setting.name << "\": add it to the table";
			for (const Value& value : kValues)
			{
				harness.deck.appear(control.action, "control");
				ASSERT_TRUE(harness.deck.settle());
				const std::size_t mark = harness.vlcMark();
				reader->use(harness, control.action, {{setting.name, value.value}});
				ASSERT_TRUE(harness.deck.settle());
				EXPECT_EQ(commandsOf(harness.vlcTargetsSince(mark)),
				          std::vector<std::string>{reader->request(value.isSeven ? 7 : setting.fallback)})
				    << control.action << " \"" << setting.name << "\": " << value.what;
				harness.deck.disappear(control.action, "control");
			}
		}
	}
}

// The rule itself, at the edges of a range.
TEST(ControlSettings, AWholeNumberIsInItsRange)
{
	struct Case
	{
		json value;
		int expected;
	};
	const Case cases[] = {
		{1, 1}, {"1", 1}, {3600, 3600}, {"3600", 3600}, {3601, 10}, {"3601", 10},
		{json::number_unsigned_t(18446744073709551615u), 10}, {-1, 10}, {"999999999", 10}, {nullptr, 10},
	};
	for (const Case& c : cases)
		EXPECT_EQ(ControlSettings::wholeNumber({{"n", c.value}}, "n", 10, 3600), c.expected) << c.value;
	EXPECT_EQ(ControlSettings::wholeNumber(json::array(), "n", 10, 3600), 10);
	EXPECT_EQ(ControlSettings::wholeNumber(json::object(), "n", 10, 3600), 10);
}

// A signed number (the delay keys' step): the same rule, with a minus sign allowed in text.
TEST(ControlSettings, ASignedNumberIsInItsRangeEitherSideOfZero)
{
	struct Case
	{
		json value;
		int expected;
	};
	const Case cases[] = {
		{-50, -50}, {"-50", -50}, {50, 50}, {"50", 50}, {-10000, -10000}, {"-10000", -10000}, {-10001, 100},
		{"-10001", 100}, {0, 100}, {"-0", 100}, {"-", 100}, {"--5", 100}, {"+5", 100}, {" -5", 100}, {-5.5, 100},
		{-5.0, -5}, {"-5.0", 100}, {true, 100}, {nullptr, 100},
	};
	for (const Case& c : cases)
		EXPECT_EQ(ControlSettings::signedNumber({{"n", c.value}}, "n", 100, 10000), c.expected) << c.value;
}

TEST(ControlSettings, NamesAreShortTextAndFlagsAreTrueAlone)
{
	EXPECT_EQ(ControlSettings::name({{"hotkey", "record"}}, "hotkey"), "record");
	EXPECT_EQ(ControlSettings::name({{"hotkey", 1}}, "hotkey"), "");
	EXPECT_EQ(ControlSettings::name({{"hotkey", std::string(ControlSettings::kMaxNameLength, 'a')}}, "hotkey"),
	          std::string(ControlSettings::kMaxNameLength, 'a'));
	EXPECT_EQ(ControlSettings::name({{"hotkey", std::string(ControlSettings::kMaxNameLength + 1, 'a')}}, "hotkey"),
	          "");
	EXPECT_TRUE(ControlSettings::flag({{"scroll", true}}, "scroll"));
	EXPECT_FALSE(ControlSettings::flag({{"scroll", "true"}}, "scroll"));
	EXPECT_FALSE(ControlSettings::flag(nullptr, "scroll"));
}

// Anything but a further player's id means the first player.
TEST(ControlSettings, APlayerIsAFurtherPlayersIdOrTheFirst)
{
	const struct
	{
		nlohmann::json settings;
		std::string player;
	} cases[] = {
	    {{{"player", "0a1b2c3d"}}, "0a1b2c3d"},
	    {{{"player", ""}}, ""},
	    {nlohmann::json::object(), ""},
	    {{{"player", "0a1b2c3"}}, ""},
	    {{{"player", "0a1b2c3d0"}}, ""},
	    {{{"player", "not-hex!"}}, ""},
	    {{{"player", 12345678}}, ""},
	    {nullptr, ""},
	};
	for (const auto& test : cases)
		EXPECT_EQ(ControlSettings::player(test.settings), test.player) << test.settings;
}
