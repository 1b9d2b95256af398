#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FakeVlcServer.h"
#include "HostileDocuments.h"
#include "common/EPLJSONParser.h"
#include "player/VlcPlaylist.h"
#include "player/VlcStatus.h"

namespace
{
VlcPlaylist readOrFail(const std::string& inText)
{
	VlcPlaylist playlist;
	EXPECT_TRUE(VlcPlaylist::read(inText, playlist)) << inText.substr(0, 200);
	return playlist;
}
}

TEST(VlcPlaylist, ReadsThePlaylistsItemsAsVlcWritesThemAndLeavesTheLibraryOut)
{
	const VlcPlaylist playlist = readOrFail(FakeVlcServer::playlistOf(3, 2));
	const std::vector<VlcPlaylistItem> expected = {
		{10, "Item 1", "file:///media/item-1.ogg", 61, false},
		{11, "Item 2", "file:///media/item-2.ogg", 62, true},
		{12, "Item 3", "file:///media/item-3.ogg", 63, false},
	};
	EXPECT_EQ(playlist.items(), expected);
	EXPECT_TRUE(readOrFail(FakeVlcServer::playlistOf(0, 0)).empty());
}

TEST(VlcPlaylist, NodesInsideThePlaylistGiveTheirItemsInTheirPlace)
{
	// A folder opened: its node holds the files; members come in any order.
	const VlcPlaylist playlist = readOrFail(R"({"children":[{"children":[
		{"type":"leaf","id":"4","name":"Before","duration":-1,"uri":"http://radio.example/live"},
		{"children":[{"id":"6","type":"leaf","name":"Inside","current":"current"},
		             {"type":"node","id":"7","name":"Empty node","children":[]}],
		 "type":"node","id":"5","name":"Folder"},
		{"name":"After","type":"leaf","id":8,"duration":12.5},
		{"name":"Broken id","type":"leaf","id":"x1"},
		"not an object", [1, 2]
	],"type":"node","id":"1"}, {"children":[{"type":"leaf","id":"99","name":"Library"}]}],"id":"0"})");
	const std::vector<VlcPlaylistItem> expected = {
		{4, "Before", "http://radio.example/live", -1, false},
		{6, "Inside", "", -1, true},
		{8, "After", "", 12.5, false},
		{-1, "Broken id", "", -1, false},
	};
	EXPECT_EQ(playlist.items(), expected);
}

TEST(VlcPlaylist, FindsItemsByPositionNameAndId)
{
	const VlcPlaylist playlist = readOrFail(FakeVlcServer::playlistOf(12, 0));
	EXPECT_EQ(playlist.atPosition(1)->id, 10);
	EXPECT_EQ(playlist.atPosition(12)->name, "Item 12");
	EXPECT_EQ(playlist.atPosition(0), nullptr);
	EXPECT_EQ(playlist.atPosition(13), nullptr);
	EXPECT_EQ(playlist.atPosition(-1), nullptr);
	EXPECT_EQ(playlist.firstNamed("m 1")->name, "Item 1");
	EXPECT_EQ(playlist.firstNamed("Item 11")->id, 20);
	EXPECT_EQ(playlist.firstNamed("item 11")->id, 20) << "letter case aside";
	EXPECT_EQ(playlist.firstNamed(""), nullptr);
	EXPECT_EQ(playlist.withId(15)->name, "Item 6");
	EXPECT_EQ(playlist.withId(9), nullptr);
	EXPECT_EQ(playlist.positionOf(21), 12u);
	EXPECT_EQ(playlist.positionOf(3), 0u);
	EXPECT_EQ(playlist.firstWithMrl("file:///media/item%2D4.ogg")->id, 13);
	EXPECT_EQ(playlist.firstWithMrl("file:///media/item-13.ogg"), nullptr);
	EXPECT_EQ(playlist.current(), nullptr);
	EXPECT_EQ(readOrFail(FakeVlcServer::playlistOf(3, 2)).current()->id, 11);
}

TEST(VlcPlaylist, NamesAreCutAsTitlesAndOverlongUrisDropped)
{
	const std::string longName(300, 'n');
	const std::string longUri = "file:///" + std::string(VlcPlaylist::kMaxUriBytes, 'u');
	const VlcPlaylist playlist = readOrFail(R"({"children":[{"children":[{"type":"leaf","id":"3","name":")" +
	                                        longName + R"(","uri":")" + longUri + R"("}]}]})");
	ASSERT_EQ(playlist.size(), 1u);
	EXPECT_EQ(playlist.items()[0].name.size(), VlcStatus::kMaxSongTitleCharacters);
	EXPECT_EQ(playlist.items()[0].uri, "");
}

TEST(VlcPlaylist, RefusesWhatTheStrictParserRefusesAndTakesOtherShapesAsEmpty)
{
	const std::string refused[] = {
		"<html>Error loading /requests/playlist.json</html>",
		"",
		R"({"children":[{"children":[{"type":"leaf","id":"3"}]}]} trailing)",
		R"({"children":[{"children":[{"type":"leaf","name":"\ud800"}]}]})",
		R"({"children":[{"children":[{"type":"leaf","id":"3",}]}]})",
		HostileDocuments::deepArrays(100),
		R"({"children":[{"children":)" + HostileDocuments::deepArrays(70) + "}]}",
	};
	for (const std::string& text : refused)
	{
		nlohmann::json document;
		ASSERT_FALSE(EPLJSONParser::Parse(text, document)) << text.substr(0, 80);
		VlcPlaylist playlist = readOrFail(FakeVlcServer::playlistOf(2, 1));
		EXPECT_FALSE(VlcPlaylist::read(text, playlist)) << text.substr(0, 80);
		EXPECT_TRUE(playlist.empty()) << text.substr(0, 80);
	}
	for (const char* text : {"[]", "3", R"({"children":3})", R"({"children":[[{"type":"leaf"}]]})", "{}"})
		EXPECT_TRUE(readOrFail(text).empty()) << text;
}

TEST(VlcPlaylist, TenThousandItemsAreReadWhole)
{
	const VlcPlaylist playlist = readOrFail(FakeVlcServer::playlistOf(10000, 5000));
	ASSERT_EQ(playlist.size(), 10000u);
	EXPECT_TRUE(playlist.atPosition(5000)->current);
	EXPECT_EQ(playlist.atPosition(10000)->id, 10009);
}

TEST(VlcPlaylist, KeepsAtMostItsBoundOfItems)
{
	const VlcPlaylist playlist = readOrFail(FakeVlcServer::playlistOf(VlcPlaylist::kMaxItems + 5, 0));
	EXPECT_EQ(playlist.size(), VlcPlaylist::kMaxItems);
}

TEST(VlcPlaylist, MembersNamedTwiceCountAsTheWholeDocumentCountsThem)
{
	// The last value of a member counts, children included.
	const VlcPlaylist playlist = readOrFail(R"({"children":[{"children":[{"type":"leaf","id":"1","name":"a"}],)"
	                                        R"("children":[{"type":"leaf","id":"2","name":"b","name":"c","id":"3"}]}]})");
	const std::vector<VlcPlaylistItem> expected = {{3, "c", "", -1, false}};
	EXPECT_EQ(playlist.items(), expected);
}
