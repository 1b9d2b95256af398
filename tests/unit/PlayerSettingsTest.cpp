#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "plugin/players/PlayerSettings.h"

namespace
{
using json = nlohmann::json;

const json kFirst = {{"vlcHost", "127.0.0.1"}, {"vlcPort", "8080"}, {"vlcPassword", "first-secret"}};

json withPlayers(const json& inPlayers)
{
	json settings = kFirst;
	settings["vlcPlayers"] = inPlayers;
	return settings;
}

json entry(const std::string& inId, const std::string& inPassword = "further-secret")
{
	return {{"id", inId}, {"name", "Media PC"}, {"host", "10.0.0.2"}, {"port", "8081"}, {"password", inPassword}};
}

std::vector<std::string> idsOf(const std::vector<PlayerSettings>& inPlayers)
{
	std::vector<std::string> ids;
	for (const PlayerSettings& player : inPlayers)
		ids.push_back(player.id);
	return ids;
}
}

TEST(PlayerSettings, TodaysSettingsGiveTheFirstPlayerAloneWithItsAddressReadAsBefore)
{
	std::vector<std::string> dropped;
	const std::vector<PlayerSettings> players = PlayerSettings::readAll(
	    {{"vlcHost", "http://192.168.1.20:9090/"}, {"vlcPort", "8080"}, {"vlcPassword", "pw"}, {"vlcName", "Stage"}},
	    dropped);
	ASSERT_EQ(players.size(), 1u);
	EXPECT_EQ(players[0], (PlayerSettings{"", "Stage", "192.168.1.20", "9090", "pw"}));
	EXPECT_TRUE(dropped.empty());
}

TEST(PlayerSettings, FurtherPlayersFollowTheFirstInTheirOrderWithTheirOwnAddresses)
{
	std::vector<std::string> dropped;
	json second = entry("0a1b2c3d", "two");
	second["host"] = "[::1]:8082";
	const std::vector<PlayerSettings> players =
	    PlayerSettings::readAll(withPlayers({second, entry("FFFFFFFF", "three")}), dropped);
	EXPECT_EQ(idsOf(players), (std::vector<std::string>{"", "0a1b2c3d", "FFFFFFFF"}));
	EXPECT_EQ(players[1], (PlayerSettings{"0a1b2c3d", "Media PC", "::1", "8082", "two"}));
	EXPECT_EQ(players[2].password, "three");
	EXPECT_TRUE(dropped.empty());
}

TEST(PlayerSettings, AnEntryMissingAMemberHasItEmpty)
{
	std::vector<std::string> dropped;
	const std::vector<PlayerSettings> players = PlayerSettings::readAll(withPlayers({{{"id", "12345678"}}}), dropped);
	ASSERT_EQ(players.size(), 2u);
	EXPECT_EQ(players[1], (PlayerSettings{"12345678", "", "", "", ""}));
}

// Every bad entry goes with a line that says where it was and why, and no line holds a password.
TEST(PlayerSettings, BadEntriesAreDroppedWithALogLineThatNamesThemAndNoPassword)
{
	const struct
	{
		const char* what;
		json entry;
		std::string line;
	} cases[] = {
	    {"no object", "secret-in-a-text", "player 2 of vlcPlayers dropped: it is not an object"},
	    {"no id", {{"password", "secret"}}, "player 2 of vlcPlayers dropped: its id is not 8 hex digits"},
	    {"short id", entry("1234567", "secret"), "player 2 of vlcPlayers dropped: its id is not 8 hex digits"},
	    {"long id", entry("123456789", "secret"), "player 2 of vlcPlayers dropped: its id is not 8 hex digits"},
	    {"not hex", entry("1234567g", "secret"), "player 2 of vlcPlayers dropped: its id is not 8 hex digits"},
	    {"id a number", {{"id", 12345678}, {"password", "secret"}},
	     "player 2 of vlcPlayers dropped: its id is not 8 hex digits"},
	    {"an earlier id", entry("aaaaaaaa", "secret"),
	     "player 2 of vlcPlayers dropped: its id aaaaaaaa is an earlier player's"},
	    {"port a number", {{"id", "bbbbbbbb"}, {"port", 8080}, {"password", "secret"}},
	     "player 2 of vlcPlayers dropped: its port is not a text"},
	    {"password a number", {{"id", "bbbbbbbb"}, {"password", 1234}},
	     "player 2 of vlcPlayers dropped: its password is not a text"},
	};
	for (const auto& test : cases)
	{
		SCOPED_TRACE(test.what);
		std::vector<std::string> dropped;
		const std::vector<PlayerSettings> players =
		    PlayerSettings::readAll(withPlayers({entry("aaaaaaaa"), test.entry, entry("cccccccc")}), dropped);
		EXPECT_EQ(idsOf(players), (std::vector<std::string>{"", "aaaaaaaa", "cccccccc"}));
		ASSERT_EQ(dropped, std::vector<std::string>{test.line});
		EXPECT_EQ(dropped[0].find("secret"), std::string::npos);
	}
}

TEST(PlayerSettings, APlayerListThatIsNoListLeavesTheFirstPlayer)
{
	std::vector<std::string> dropped;
	const std::vector<PlayerSettings> players = PlayerSettings::readAll(withPlayers({{"id", "aaaaaaaa"}}), dropped);
	EXPECT_EQ(idsOf(players), std::vector<std::string>{""});
	EXPECT_EQ(dropped, std::vector<std::string>{"vlcPlayers dropped: it is not a list"});
}

TEST(PlayerSettings, SixteenPlayersInAllAndOneLineForTheRestHoweverMany)
{
	json list = json::array();
	for (int index = 0; index < 1000; ++index)
	{
		char id[9];
		std::snprintf(id, sizeof id, "%08x", index);
		list.push_back(entry(id));
	}
	std::vector<std::string> dropped;
	const std::vector<PlayerSettings> players = PlayerSettings::readAll(withPlayers(list), dropped);
	EXPECT_EQ(players.size(), PlayerSettings::kMaxPlayers);
	EXPECT_EQ(players.back().id, "0000000e");
	EXPECT_EQ(dropped, std::vector<std::string>{"players 16 to 1000 of vlcPlayers dropped: more than 16 players in all"});
}

TEST(PlayerSettings, SettingsThatAreNoObjectGiveTheFirstPlayerWithNothingSet)
{
	std::vector<std::string> dropped;
	const std::vector<PlayerSettings> players = PlayerSettings::readAll(json::array({1, 2}), dropped);
	ASSERT_EQ(players.size(), 1u);
	EXPECT_EQ(players[0], PlayerSettings{});
	EXPECT_TRUE(dropped.empty());
}
