#include <gtest/gtest.h>

#include "common/EPLJSONUtils.h"

using nlohmann::json;

namespace
{
const json kObject = json::parse(R"({
	"text": "x", "nothing": null, "seven": 7, "minusSeven": -7, "digits": "7",
	"sevenPointZero": 7.0, "flag": true, "big": 2147483648, "bigger": 4294967297,
	"maxUnsigned": 18446744073709551615, "empty": {}, "list": [{"text": "inner"}],
	"nested": {"text": "deep", "n": 1}
})");
}

TEST(EPLJSONUtilsString, ReadsOnlyStringMembersByExactName)
{
	struct Case { const char* name; const char* expected; };
	const Case cases[] = {
		{"text", "x"}, {"Text", "d"}, {"missing", "d"}, {"nothing", "d"}, {"seven", "d"},
		{"flag", "d"}, {"empty", "d"}, {"list", "d"}, {"digits", "7"},
	};
	for (const Case& c : cases)
		EXPECT_EQ(EPLJSONUtils::GetStringByName(kObject, c.name, "d"), c.expected) << c.name;
}

TEST(EPLJSONUtilsInt, AcceptsIntegersAndKeepsTheLow32Bits)
{
	struct Case { const char* name; int expected; };
	const Case cases[] = {
		{"seven", 7}, {"minusSeven", -7}, {"big", -2147483647 - 1}, {"bigger", 1},
		{"maxUnsigned", -1}, {"digits", 42}, {"sevenPointZero", 42}, {"flag", 42},
		{"nothing", 42}, {"missing", 42}, {"empty", 42},
	};
	for (const Case& c : cases)
		EXPECT_EQ(EPLJSONUtils::GetIntByName(kObject, c.name, 42), c.expected) << c.name;
}

TEST(EPLJSONUtilsObject, ReplacesTheDestinationOnlyForAnObject)
{
	json destination = {{"old", 1}};
	EXPECT_TRUE(EPLJSONUtils::GetObjectByName(kObject, "empty", destination));
	EXPECT_EQ(destination, json::object());

	EXPECT_TRUE(EPLJSONUtils::GetObjectByName(kObject, "nested", destination));
	EXPECT_EQ(destination, json::parse(R"({"text": "deep", "n": 1})"));

	const json before = destination;
	for (const char* name : {"list", "nothing", "text", "seven", "missing", "Nested"})
	{
		EXPECT_FALSE(EPLJSONUtils::GetObjectByName(kObject, name, destination)) << name;
		EXPECT_EQ(destination, before) << name;
	}
}

TEST(EPLJSONUtils, ValuesThatAreNotObjectsYieldTheFallback)
{
	const json notObjects[] = {
		json(nullptr), json::parse(R"([{"text": "x", "seven": 7, "nested": {}}])"),
		json("text"), json(7), json(true),
	};
	for (const json& value : notObjects)
	{
		json destination = "untouched";
		EXPECT_EQ(EPLJSONUtils::GetStringByName(value, "text", "d"), "d") << value;
		EXPECT_EQ(EPLJSONUtils::GetIntByName(value, "seven", 3), 3) << value;
		EXPECT_FALSE(EPLJSONUtils::GetObjectByName(value, "nested", destination)) << value;
		EXPECT_EQ(destination, "untouched");
	}
}

TEST(EPLJSONUtilsMember, GivesTheMemberInPlaceOrOneSharedNull)
{
	// The very member, not a copy: a lookup of a large document costs nothing.
	EXPECT_EQ(&EPLJSONUtils::GetMemberByName(kObject, "nested"), &kObject["nested"]);
	EXPECT_EQ(EPLJSONUtils::GetMemberByName(kObject, "list"), kObject["list"]);
	EXPECT_EQ(EPLJSONUtils::GetMemberByName(kObject, "nothing"), json(nullptr));

	const json& missing = EPLJSONUtils::GetMemberByName(kObject, "missing");
	EXPECT_TRUE(missing.is_null());
	const json notObjects[] = {json(nullptr), json::array({kObject}), json("nested"), json(7)};
	for (const json& value : notObjects)
		EXPECT_EQ(&EPLJSONUtils::GetMemberByName(value, "nested"), &missing) << value;
	EXPECT_EQ(&EPLJSONUtils::GetMemberByName(kObject, "Nested"), &missing);

	// Lookups chain through levels that are missing or of another type.
	EXPECT_EQ(EPLJSONUtils::GetMemberByName(EPLJSONUtils::GetMemberByName(kObject, "nested"), "text"), "deep");
	EXPECT_TRUE(EPLJSONUtils::GetMemberByName(EPLJSONUtils::GetMemberByName(kObject, "text"), "text").is_null());
	EXPECT_TRUE(EPLJSONUtils::GetMemberByName(EPLJSONUtils::GetMemberByName(kObject, "missing"), "x").is_null());
}
