/*
 * Checks how an equalizer is read from VLC's status, through captured documents and through small
 * JSON values handed straight to VlcEqualizer::fromStatus. The captured ones pin what VLC sends,
 * the built ones reach the edges: wrong types, missing members and ids out of bounds. Bands and
 * presets come back as vectors indexed by the id inside each member's name, and the preset set is
 * found by comparing the bands, with -1 for none.
 */
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "TestPaths.h"
#include "player/VlcEqualizer.h"
#include "player/VlcStatus.h"
#include "player/VlcStatusReader.h"

using nlohmann::json;

// The equalizer as VLC 3.0 reports it, read from its status: on with Rock set in the captured
// document, off in the others.
namespace
{
// Puts each gain under VLC's kind of member name, so {0, 3.5} gives band id="0" with 0 and band
// id="1" with 3.5. The json object sorts its names as text, so with eleven bands id 10 comes
// before id 2: the order of the members says nothing about the band.
json bandsOf(const std::vector<double>& inGains)
{
	// Starts as an object, since a default json is null and would stay so for an empty list.
	json bands = json::object();
	for (std::size_t id = 0; id < inGains.size(); ++id)
		bands["band id=\"" + std::to_string(id) + "\""] = inGains[id];
	return bands;
}
}

TEST(VlcEqualizer, OnWithItsPreampBandsAndPresetsFromACapturedStatusTheFieldsAlone)
{
	json fields;
	ASSERT_TRUE(VlcStatusReader::Read(TestPaths::dataFile("vlc-status-equalizer.json"), fields));
	const VlcEqualizer equalizer = VlcStatus(fields).equalizer();
	EXPECT_TRUE(equalizer.on());
	EXPECT_EQ(equalizer.preamp(), 5);
	ASSERT_EQ(equalizer.bands().size(), 10u);
	EXPECT_EQ(equalizer.bands()[0], 8);
	EXPECT_EQ(equalizer.bands()[2], -5.18) << "VLC's own text of -5.6";
	ASSERT_EQ(equalizer.presets().size(), 18u);
	EXPECT_EQ(equalizer.presets()[0], "Flat");
	EXPECT_EQ(equalizer.presets()[17], "Techno");
	EXPECT_EQ(equalizer.presetSet(), 13) << "Rock";
	// The reader's fields must give a status equal to the one from the fully parsed document.
	EXPECT_EQ(VlcStatus(fields), VlcStatus(json::parse(TestPaths::dataFile("vlc-status-equalizer.json"))));
}

TEST(VlcEqualizer, OffAsVlcReportsItAndAsAnythingButAnObject)
{
	for (const char* name : {"vlc-status-playing.json", "vlc-status-stopped.json"})
		EXPECT_FALSE(VlcStatus(json::parse(TestPaths::dataFile(name))).equalizer().on()) << name;
	// json() is null here; each of these must read as off instead of throwing.
	for (const json& equalizer : {json::array(), json(), json(1), json("on")})
	{
		const VlcEqualizer read = VlcEqualizer::fromStatus(equalizer);
		EXPECT_FALSE(read.on()) << equalizer;
		EXPECT_EQ(read.presetSet(), -1) << equalizer;
	}
	// Turned on, VLC's first answer carries the preamp alone.
	const VlcEqualizer first = VlcEqualizer::fromStatus({{"preamp", 12}});
	EXPECT_TRUE(first.on());
	// Without bands nothing can be matched, and the answer is -1 because 0 would mean Flat.
	EXPECT_EQ(first.presetSet(), -1);
}

TEST(VlcEqualizer, ThePresetSetIsTheOneWhoseBandsVlcReports)
{
	struct Case
	{
		const char* what;
		std::vector<double> bands;
		int preset;
	};
	// Matching allows for rounding: -9.18 and -9.6 in the last band both give Classical, 0.42
	// apart, while 10 in place of Techno's 8.8 is 1.2 off and gives none. The nine and eleven
	// zeros would pass for Flat if the number of bands were not checked.
	const Case cases[] = {
		{"Flat", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
		{"Classical, as VLC 3.0 writes it", {0, 0, 0, 0, 0, 0, -7.18, -7.18, -7.18, -9.18}, 1},
		{"Classical, as another VLC may round it", {0, 0, 0, 0, 0, 0, -7.2, -7.2, -7.2, -9.6}, 1},
		{"Techno", {8, 5.6, 0, -5.18, -4.18, 0, 8, 9.6, 9.6, 8.8}, 17},
		{"one band moved by hand", {8, 5.6, 0, -5.18, -4.18, 0, 8, 9.6, 9.6, 10}, -1},
		{"nine bands", {0, 0, 0, 0, 0, 0, 0, 0, 0}, -1},
		{"eleven bands", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, -1},
	};
	for (const Case& c : cases)
		EXPECT_EQ(VlcEqualizer::fromStatus({{"preamp", 0}, {"bands", bandsOf(c.bands)}}).presetSet(), c.preset)
		    << c.what;
}

TEST(VlcEqualizer, TakesOnlyMembersNamedWithAnIdOfItsBoundsAndValuesOfTheirType)
{
	const VlcEqualizer equalizer = VlcEqualizer::fromStatus(
	    {{"preamp", "loud"},
	     {"bands", {{"band id=\"1\"", 3.5}, {"band id=\"2\"", "x"}, {"band id=\"99999999\"", 1}, {"band", 1},
	                {"band id=\"\"", 1}, {"band id=\"3\" ", 1}, {"band id=\"-1\"", 1}}},
	     {"presets", {{"preset id=\"2\"", "Club"}, {"preset id=\"0\"", 7}, {"preset id=\"64\"", "Far"}}}});
	EXPECT_TRUE(equalizer.on());
	EXPECT_EQ(equalizer.preamp(), 0);
	// Id 2 has a value of the wrong type, yet it still lengthens the list and stays 0, as does the
	// absent id 0. Id 99999999 must be dropped before it is used as an index, or the list would
	// grow to a hundred million entries.
	EXPECT_EQ(equalizer.bands(), (std::vector<double>{0, 3.5, 0}));
	EXPECT_EQ(equalizer.presets(), (std::vector<std::string>{"", "", "Club"}));
}

TEST(VlcEqualizer, NamesVlcsPresetsByTheirIds)
{
	EXPECT_EQ(VlcEqualizer::presetName(0), "Flat");
	EXPECT_EQ(VlcEqualizer::presetName(13), "Rock");
	EXPECT_EQ(VlcEqualizer::presetName(17), "Techno");
	// Ids run from 0 to 17, so 18 is the first one past the end.
	EXPECT_EQ(VlcEqualizer::presetName(18), "");
	EXPECT_EQ(VlcEqualizer::presetName(-1), "");
}
