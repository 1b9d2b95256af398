#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FakeVlcServer.h"
#include "HostileDocuments.h"
#include "TestPaths.h"
#include "host/EPLJSONParser.h"
#include "player/VlcStatus.h"
#include "player/VlcStatusReader.h"

using nlohmann::json;

namespace
{
std::string capturedText(const std::string& inName)
{
	std::ifstream file(TestPaths::sourceDir() + "/tests/data/" + inName);
	return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The reader takes what the strict parser takes, and its fields give the status that the
// whole document gives.
void expectAsTheWholeDocument(const std::string& inText, const std::string& inWhat)
{
	json document;
	json fields;
	const bool parsed = EPLJSONParser::Parse(inText, document);
	ASSERT_EQ(VlcStatusReader::Read(inText, fields), parsed) << inWhat;
	if (!parsed)
	{
		EXPECT_TRUE(fields.is_null()) << inWhat;
		return;
	}
	EXPECT_TRUE(VlcStatus(fields) == VlcStatus(document)) << inWhat << ": " << fields.dump();
	// Read over an earlier status, as the plugin keeps its last one.
	VlcStatus earlier(json{{"state", "paused"}, {"information", {{"category", {{"meta", {{"title", "Old"}}}}}}}});
	VlcStatus again = earlier;
	earlier.readJsonPayload(document);
	again.readJsonPayload(fields);
	EXPECT_TRUE(again == earlier) << inWhat;
}
}

TEST(VlcStatusReader, ReadsWhatTheWholeDocumentGivesFromDocumentsCapturedFromVlc)
{
	for (const char* name : {"vlc-status-playing.json", "vlc-status-paused.json", "vlc-status-stopped.json"})
		expectAsTheWholeDocument(capturedText(name), name);
	expectAsTheWholeDocument(FakeVlcServer::sampleStatus().dump(), "sample status");
}

TEST(VlcStatusReader, KeepsOnlyTheMembersThatTheStatusReads)
{
	json fields;
	ASSERT_TRUE(VlcStatusReader::Read(capturedText("vlc-status-playing.json"), fields));
	EXPECT_FALSE(fields.contains("stats"));
	EXPECT_EQ(fields["information"].size(), 1u);
	EXPECT_EQ(fields["information"]["category"].size(), 1u);
	for (const auto& member : fields["information"]["category"]["meta"].items())
		EXPECT_TRUE(member.value().is_string()) << member.key();
}

TEST(VlcStatusReader, TakesEachMembersTypeAndTheLastOfMembersNamedTwice)
{
	const std::vector<std::string> texts = {
		R"({"state":"playing","state":"paused"})",
		R"({"state":"playing","state":7})",
		R"({"state":{"a":"playing"},"volume":[1,2]})",
		R"({"volume":256.0,"time":-3,"length":18446744073709551615,"position":0.25,"rate":1e2})",
		R"({"random":true,"loop":1,"repeat":0.0,"fullscreen":null,"currentplid":2147483648})",
		R"({"currentplid":-1,"currentplid":12})",
		R"({"information":{"category":{"meta":{"title":"A"}}},"information":{"category":{"meta":{"artist":"B"}}}})",
		R"({"information":{"category":{"meta":{"title":"A"}}},"information":3})",
		R"({"information":{"category":{"meta":{"title":"A"},"meta":{"album":"C"}}}})",
		R"({"information":{"category":{"meta":{"title":"A","title":{"x":"y"},"filename":"f.ogg"}}}})",
		R"({"information":{"category":[{"meta":{"title":"A"}}]}})",
		R"({"information":{"meta":{"title":"A"}},"meta":{"title":"B"},"title":"C"})",
		R"({"x":{"state":"playing","information":{"category":{"meta":{"title":"A"}}}}})",
		R"({"information":{"category":{"meta":{"now_playing":"N \u00e9 \ud83c\udfb5","artwork_url":"file:///a"}}}})",
		R"([{"state":"playing"}])",
		R"("playing")",
		"null",
		"{}",
		" \n{\"state\" : \"stopped\"}\t",
	};
	for (const std::string& text : texts)
		expectAsTheWholeDocument(text, text);
}

TEST(VlcStatusReader, RefusesWhatTheStrictParserRefuses)
{
	const std::vector<std::string> texts = {
		"",
		"{",
		R"({"state":"playing"} {})",
		R"({"state":"playing",})",
		R"({"state":'playing'})",
		"{\"state\":\"pla\xffying\"}",
		R"({"state":"\ud800"})",
		R"({"volume":1e999})",
		R"(/* comment */ {})",
		"<html>VLC_PASSWORD_NOT_SET</html>",
		HostileDocuments::deepArrays(EPLJSONParser::kMaxDepth),
		HostileDocuments::deepArrays(EPLJSONParser::kMaxDepth + 1),
		R"({"information":)" + HostileDocuments::deepArrays(EPLJSONParser::kMaxDepth - 1) + "}",
		R"({"information":)" + HostileDocuments::deepArrays(EPLJSONParser::kMaxDepth) + "}",
		HostileDocuments::deepArrays(100000),
		// The library's parser stops at a NUL byte; what the depth check sees after it still counts.
		std::string("-12\0]]]", 7),
		std::string("{}\0[[", 6),
		HostileDocuments::emptyObjects(64 * 1024),
	};
	for (const std::string& text : texts)
		expectAsTheWholeDocument(text, text.substr(0, 80));
}
