#include <clocale>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FakeVlcServer.h"
#include "HostileDocuments.h"
#include "StatusFields.h"
#include "TestPaths.h"
#include "common/EPLJSONParser.h"
#include "player/VlcStatus.h"
#include "player/VlcStatusReader.h"

using nlohmann::json;

namespace
{
std::string capturedText(const std::string& inName)
{
	return TestPaths::dataFile(inName);
}

// The reader takes what the strict parser takes, its fields are the document's kept members
// with their types and values, and they give the status that the whole document gives.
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
	EXPECT_TRUE(StatusFields::identical(fields, StatusFields::of(document)))
		<< inWhat << ": " << fields.dump() << " against " << StatusFields::of(document).dump();
	EXPECT_TRUE(VlcStatus(fields) == VlcStatus(document)) << inWhat << ": " << fields.dump();
	// Read over an earlier status, as the plugin keeps its last one.
	VlcStatus earlier(json{{"state", "paused"}, {"information", {{"category", {{"meta", {{"title", "Old"}}}}}}}});
	VlcStatus again = earlier;
	earlier.readJsonPayload(document);
	again.readJsonPayload(fields);
	EXPECT_TRUE(again == earlier) << inWhat;
}

// The same, for a text that the case means the strict parser to take, or to refuse.
void expectTheStrictParserAnd(bool inTakes, const std::string& inText, const std::string& inWhat)
{
	json document;
	EXPECT_EQ(EPLJSONParser::Parse(inText, document), inTakes) << inWhat;
	expectAsTheWholeDocument(inText, inWhat);
}
}

TEST(VlcStatusReader, ReadsWhatTheWholeDocumentGivesFromDocumentsCapturedFromVlc)
{
	for (const char* name :
	     {"vlc-status-playing.json", "vlc-status-paused.json", "vlc-status-stopped.json", "vlc-status-tracks.json",
	      "vlc-status-equalizer.json"})
		expectAsTheWholeDocument(capturedText(name), name);
	expectAsTheWholeDocument(FakeVlcServer::sampleStatus().dump(), "sample status");
}

TEST(VlcStatusReader, KeepsOnlyTheMembersThatTheStatusReads)
{
	json fields;
	ASSERT_TRUE(VlcStatusReader::Read(capturedText("vlc-status-playing.json"), fields));
	EXPECT_FALSE(fields.contains("stats"));
	std::vector<std::string> information;
	for (const auto& member : fields["information"].items())
		information.push_back(member.key());
	EXPECT_EQ(information, (std::vector<std::string>{"category", "chapter", "chapters", "title", "titles"}));
	for (const auto& member : fields["information"]["category"]["meta"].items())
		EXPECT_TRUE(member.value().is_string()) << member.key();
}

TEST(VlcStatusReader, KeepsOfEachStreamItsTypeLanguageDescriptionAndCodecAlone)
{
	json fields;
	ASSERT_TRUE(VlcStatusReader::Read(capturedText("vlc-status-tracks.json"), fields));
	const json& categories = fields["information"]["category"];
	EXPECT_EQ(categories.size(), 4u) << categories;
	EXPECT_EQ(categories["Stream 1"],
	          (json{{"Type", "Audio"}, {"Language", "French"}, {"Description", "Fran\u00e7ais"},
	                {"Codec", "Opus Audio (Opus)"}}));
	EXPECT_EQ(categories["Stream 2"], (json{{"Type", "Subtitle"}, {"Language", "English"},
	                                        {"Description", "English subtitles"},
	                                        {"Codec", "Text subtitles with various tags (subt)"}}));

	// Only "Stream " and a name after it is a stream's category; "Stream" alone is not.
	ASSERT_TRUE(VlcStatusReader::Read(R"({"information":{"category":{"Stream":{"Type":"Audio"},)"
	                                  R"("Stream x":{"Type":"Video","Bitrate":"1"}}}})",
	                                  fields));
	EXPECT_EQ(fields["information"]["category"], (json{{"Stream x", {{"Type", "Video"}}}}));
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
		// A NUL byte after a document.
		std::string("-12\0]]]", 7),
		std::string("{}\0[[", 6),
		HostileDocuments::emptyObjects(64 * 1024),
	};
	for (const std::string& text : texts)
		expectAsTheWholeDocument(text, text.substr(0, 80));
}

// Numbers at the edges of the library's types: an integer that fits is one (signed when
// negative), any other is a double of the value strtod gives; -0 is the integer 0.
TEST(VlcStatusReader, ClassifiesNumbersAsTheLibraryDoes)
{
	const std::vector<std::string> numbers = {
		"0", "-0", "-0.0", "0.0e0", "7", "-7",
		"9223372036854775807", "9223372036854775808", "-9223372036854775808", "-9223372036854775809",
		"18446744073709551615", "18446744073709551616", "-18446744073709551616", "99999999999999999999999",
		"1e2", "1E+2", "1e-2", "2.5E-3", "0.1", "0.30000000000000004", "1.7976931348623157e308",
		"4.9e-324", "2.4e-324", "1e-400", "-1e-400", "123456789012345678901234567890.5e-10",
		"1" + std::string(308, '0'), "0." + std::string(400, '1'),
	};
	for (const std::string& number : numbers)
		for (const char* member : {"volume", "position"})
			expectTheStrictParserAnd(true, std::string(R"({")") + member + R"(":)" + number + "}", number);
}

// Strings: every escape, surrogate pairs, names spelled with escapes, and UTF-8 up to its edges,
// in kept members and in skipped ones.
TEST(VlcStatusReader, DecodesStringsAsTheLibraryDoes)
{
	const std::vector<std::string> texts = {
		R"({"state":"\"\\\/\b\f\n\r\t"})",
		R"({"state":"a\u0000b","x":"\u0000"})",
		R"({"state":"\u0041\u00e9\u07ff\u0800\uffff\uD800\uDC00\udbff\udfff"})",
		R"({"st\u0061te":"escaped name","\u0073tate":"last"})",
		R"({"information":{"c\u0061tegory":{"m\u0065ta":{"titl\u0065":"T"}}}})",
		R"({"state\u0000":"not the state"})",
		"{\"state\":\"\xc2\x80\xdf\xbf\xe0\xa0\x80\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbf\xf0\x90\x80\x80\xf4\x8f\xbf\xbf\x7f\"}",
		"{\"x\":\"\xf3\xbf\xbf\xbf\",\"state\":\" \"}",
		"\xef\xbb\xbf{\"state\":\"after a byte order mark\"}",
		"\xef\xbb\xbf 5",
		// As deep as may be, with an empty object innermost.
		std::string(EPLJSONParser::kMaxDepth - 1, '[') + "{}" + std::string(EPLJSONParser::kMaxDepth - 1, ']'),
	};
	for (const std::string& text : texts)
		expectTheStrictParserAnd(true, text, text);
}

TEST(VlcStatusReader, RefusesWhatTheStrictParserRefusesInStringsAndNumbers)
{
	const std::vector<std::string> texts = {
		// Surrogates: alone, reversed, followed by something else.
		R"({"state":"\udc00"})", R"({"x":"\ud800\ud800"})", R"({"x":"\ud800\u0041"})", R"({"x":"\ud800x"})",
		R"({"x":"\ud800\"})", R"({"x":"\ud800)",
		// Escapes.
		R"({"x":"\x41"})", R"({"x":"\u12"})", R"({"x":"\u12G4"})", R"({"x":"\U0041"})", R"({"x":"\)",
		// Ill-formed UTF-8: overlongs, encoded surrogates, above U+10FFFF, stray and cut bytes.
		"{\"x\":\"\xc0\xaf\"}", "{\"x\":\"\xc1\xbf\"}", "{\"x\":\"\xe0\x9f\xbf\"}", "{\"x\":\"\xed\xa0\x80\"}",
		"{\"x\":\"\xf0\x8f\xbf\xbf\"}", "{\"x\":\"\xf4\x90\x80\x80\"}", "{\"x\":\"\xf5\x80\x80\x80\"}",
		"{\"x\":\"\x80\"}", "{\"x\":\"\xc2\"}", "{\"x\":\"\xe2\x82\"}", "{\"x\":\"\xf0\x9f\x98\"", "{\"x\":\"\xe2\x28\xa1\"}",
		"{\"\xff\":1}",
		// Control characters, a raw tab and a NUL inside a string.
		"{\"x\":\"\x1f\"}", "{\"x\":\"a\tb\"}", std::string("{\"state\":\"a\0b\"}", 16),
		// Numbers.
		"01", "-01", "1.", ".5", "-", "+1", "1e", "1e+", "1.e5", "0x10", "-a", "1.5.5", "Infinity", "NaN",
		R"({"x":1e309})", R"({"x":-1e309})", R"({"volume":1.7976931348623159e308})",
		"[1" + std::string(309, '0') + "]", R"({"volume":)" + std::string(400, '9') + "}",
		// Literals and the rest of the grammar.
		"tru", "nul", "True", "[true false]", R"({"state" "x"})", R"({state:1})", R"({"a":1,,"b":2})", "[1,]",
		"[,1]", "{,}", R"({"a"})", "[1}", R"({"a":1])", "\"", "\xef\xbb{}", " \xef\xbb\xbf{}", "\xef\xbb\xbf",
		"\x0b{}", "\x0c{}", "\xc2\xa0{}",
		// A NUL byte anywhere, the library's parser would end the text at it.
		std::string("{\"state\":\"playing\"}\0garbage\"[[[", 31), std::string("12\0x", 4), std::string("{}\0", 3),
		std::string("\0{}", 3), std::string("[1,\0]", 5), std::string("{\"state\"\0:1}", 12),
		std::string("{}\0]", 4), std::string("{}\0", 3) + HostileDocuments::deepArrays(EPLJSONParser::kMaxDepth + 1),
		" ", "\t\r\n",
		// Too deep inside a skipped member, in an empty array or object.
		R"({"stats":)" + std::string(EPLJSONParser::kMaxDepth, '[') + std::string(EPLJSONParser::kMaxDepth, ']') + "}",
		std::string(EPLJSONParser::kMaxDepth, '[') + "{}" + std::string(EPLJSONParser::kMaxDepth, ']'),
	};
	for (const std::string& text : texts)
		expectTheStrictParserAnd(false, text, text.substr(0, 80));
}

// The library converts with strtod in the process's locale, with the locale's decimal point
// in place of '.': the reader gives the same doubles where the point is a comma.
TEST(VlcStatusReader, ReadsDoublesAsTheLibraryDoesUnderALocaleWithADecimalComma)
{
	const std::string before = std::setlocale(LC_NUMERIC, nullptr);
	if (std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") == nullptr && std::setlocale(LC_NUMERIC, "fr_FR.utf8") == nullptr)
		GTEST_SKIP() << "no locale with a decimal comma here";
	json fields;
	const bool read = VlcStatusReader::Read(R"({"position":0.25,"rate":1.5e0,"x":[1.7976931348623159e308]})", fields);
	expectAsTheWholeDocument(R"({"position":0.25,"rate":1.5e0,"volume":2.5e-1})", "decimal comma");
	std::setlocale(LC_NUMERIC, before.c_str());
	EXPECT_FALSE(read);
	EXPECT_EQ(fields, nullptr);
}
