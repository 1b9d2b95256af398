#include <gtest/gtest.h>

#include "Deck.h"
#include "Manifest.h"

using nlohmann::json;

namespace
{
const json kManifest = json::parse(R"({
	"Name": "VLC", "Version": "1.0", "CodePath": "streamdeck-vlc", "PropertyInspectorPath": "pi/index.html",
	"Actions": [
		{"UUID": "com.brisko.vlc.playpause", "Name": "Play/Pause", "States": [{"Image": "images/play"}, {"Image": "images/pause"}]},
		{"UUID": "com.brisko.vlc.next", "Name": "Next", "States": [{"Image": "images/next", "Title": "Next"}],
		 "PropertyInspectorPath": "pi/next.html"},
		{"UUID": "com.brisko.vlc.play", "Name": "Play", "DisableAutomaticStates": true,
		 "States": [{"Image": "images/stopped"}, {"Image": "images/playing"}]}
	]
})");

Manifest manifest()
{
	Manifest parsed;
	std::string error;
	EXPECT_TRUE(Manifest::parse(kManifest, parsed, error)) << error;
	return parsed;
}
}

TEST(Manifest, ReadsActionsStatesAndInspectorPaths)
{
	const Manifest parsed = manifest();
	ASSERT_EQ(parsed.actions.size(), 3u);
	EXPECT_EQ(parsed.codePath, "streamdeck-vlc");
	const ManifestAction* playPause = parsed.find("com.brisko.vlc.playpause");
	ASSERT_NE(playPause, nullptr);
	EXPECT_EQ(playPause->stateImages, (std::vector<std::string>{"images/play", "images/pause"}));
	EXPECT_EQ(playPause->propertyInspectorPath, "pi/index.html");
	EXPECT_EQ(parsed.find("com.brisko.vlc.next")->propertyInspectorPath, "pi/next.html");
	EXPECT_EQ(parsed.find("com.brisko.vlc.next")->stateTitles, std::vector<std::string>{"Next"});
	EXPECT_TRUE(parsed.find("com.brisko.vlc.play")->disableAutomaticStates);
	EXPECT_EQ(parsed.find("com.brisko.vlc.Next"), nullptr);
}

TEST(Manifest, PicksThePlatformsOwnCodePath)
{
	json document = kManifest;
	document["CodePathWin"] = "streamdeck-vlc.exe";
	Manifest parsed;
	std::string error;
	ASSERT_TRUE(Manifest::parse(document, parsed, error)) << error;
	EXPECT_EQ(parsed.codePathFor("windows"), "streamdeck-vlc.exe");
	EXPECT_EQ(parsed.codePathFor("mac"), "streamdeck-vlc");
	EXPECT_EQ(parsed.codePathFor("linux"), "streamdeck-vlc");
}

TEST(Manifest, RefusesManifestsThatCannotServeADeck)
{
	const char* documents[] = {
		"[]", R"({"Actions": []})", R"({"Actions": [{"Name": "no uuid", "States": [{}]}]})",
		R"({"Actions": [{"UUID": "a", "States": []}]})", R"({"Actions": [{"UUID": "a", "States": [3]}]})",
	};
	for (const char* document : documents)
	{
		Manifest parsed;
		std::string error;
		EXPECT_FALSE(Manifest::parse(json::parse(document), parsed, error)) << document;
		EXPECT_FALSE(error.empty());
	}
}

TEST(Deck, KeyEventsCarryWhatTheApplicationSends)
{
	const Manifest parsed = manifest();
	Deck deck("DEVICE", 5, 3);
	ASSERT_EQ(deck.size(), 15);
	deck.place(7, parsed.actions[0], "CTX");
	deck.key(7)->settings = {{"a", 1}};
	const json down = deck.keyEvent("keyDown", *deck.key(7));
	EXPECT_EQ(down, json::parse(R"({"event":"keyDown","action":"com.brisko.vlc.playpause","context":"CTX","device":"DEVICE",
		"payload":{"settings":{"a":1},"coordinates":{"column":2,"row":1},"state":0,"isInMultiAction":false}})"));
	EXPECT_EQ(deck.keyEvent("willAppear", *deck.key(7))["payload"]["controller"], "Keypad");
	EXPECT_FALSE(deck.keyEvent("didReceiveSettings", *deck.key(7))["payload"].contains("state"));
	EXPECT_EQ(deck.indexOf("CTX"), 7);
	EXPECT_EQ(deck.indexOf(""), -1);
	deck.clear(7);
	EXPECT_EQ(deck.indexOf("CTX"), -1);
}

TEST(Deck, TwoStateActionsToggleOnReleaseUnlessTheManifestSaysNo)
{
	const Manifest parsed = manifest();
	struct Case { const char* action; std::vector<int> statesAfterReleases; };
	const Case cases[] = {
		{"com.brisko.vlc.playpause", {1, 0, 1}},
		{"com.brisko.vlc.next", {0, 0, 0}},
		{"com.brisko.vlc.play", {0, 0, 0}},
	};
	for (const Case& c : cases)
	{
		DeckKey key;
		const ManifestAction& action = *parsed.find(c.action);
		for (int expected : c.statesAfterReleases)
		{
			Deck::toggleAfterRelease(key, action);
			EXPECT_EQ(key.state, expected) << c.action;
		}
	}
}

TEST(Deck, PluginLooksApplyPerStateAndRefuseUnknownStates)
{
	const Manifest parsed = manifest();
	const ManifestAction& playPause = parsed.actions[0];
	Deck deck("DEVICE", 5, 3);
	deck.place(0, playPause, "CTX");
	DeckKey& key = *deck.key(0);

	EXPECT_TRUE(Deck::setTitle(key, playPause, "Both", -1));
	EXPECT_EQ(key.titles, (std::vector<std::string>{"Both", "Both"}));
	EXPECT_TRUE(Deck::setTitle(key, playPause, "Second", 1));
	EXPECT_EQ(key.titles, (std::vector<std::string>{"Both", "Second"}));
	EXPECT_FALSE(Deck::setTitle(key, playPause, "None", 2));
	EXPECT_FALSE(Deck::setState(key, playPause, 2));
	EXPECT_FALSE(Deck::setState(key, playPause, -1));
	EXPECT_TRUE(Deck::setState(key, playPause, 1));
	EXPECT_EQ(key.state, 1);

	Deck::forgetLooks(key);
	EXPECT_EQ(key.state, 0);
	EXPECT_EQ(key.titles, (std::vector<std::string>{"", ""}));
}

TEST(Deck, DeviceEventsDescribeTheGrid)
{
	const Deck deck("DEVICE", 5, 3);
	EXPECT_EQ(deck.deviceDidConnect(), json::parse(R"({"event":"deviceDidConnect","device":"DEVICE",
		"deviceInfo":{"name":"Stream Deck","size":{"columns":5,"rows":3},"type":0}})"));
	EXPECT_EQ(deck.deviceInfo(), json::parse(R"({"id":"DEVICE","name":"Stream Deck","size":{"columns":5,"rows":3},"type":0})"));
}
