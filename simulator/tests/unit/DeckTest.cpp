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

namespace
{
// Actions for keys, for dials and for both, more dials than a Stream Deck + has.
const json kDialManifest = json::parse(R"({"Actions": [
	{"UUID": "key", "States": [{"Image": "key"}]},
	{"UUID": "volume", "Controllers": ["Encoder"], "Icon": "volume", "Encoder": {"layout": "$B1"}, "States": [{}]},
	{"UUID": "both", "Controllers": ["Keypad", "Encoder"], "Encoder": {"Icon": "both-dial"}, "States": [{}]},
	{"UUID": "seek", "Controllers": ["Encoder"], "States": [{}]},
	{"UUID": "dial4", "Controllers": ["Encoder"], "States": [{}]},
	{"UUID": "dial5", "Controllers": ["Encoder"], "States": [{}]}
]})");

Manifest dialManifest()
{
	Manifest parsed;
	std::string error;
	EXPECT_TRUE(Manifest::parse(kDialManifest, parsed, error)) << error;
	return parsed;
}

// The actions on the deck's keys and dials, in index order ("" for an empty one).
std::vector<std::string> placed(const Manifest& manifest, const char* device,
                                const std::vector<std::string>& firstDials = {})
{
	Deck deck("DEVICE", *findDeviceModel(device));
	int contexts = 0;
	deck.placeActions(manifest.actions, [&contexts]() { return "CTX" + std::to_string(++contexts); }, firstDials);
	std::vector<std::string> actions;
	for (int i = 0; i < deck.size(); ++i)
		actions.push_back(deck.key(i)->action);
	return actions;
}
}

TEST(Deck, DevicesDescribeThemselvesAsTheApplicationDoes)
{
	struct Case { const char* option; int keys; int dials; const char* info; };
	const Case cases[] = {
		{"standard", 15, 0, R"({"id":"D","name":"Stream Deck","size":{"columns":5,"rows":3},"type":0})"},
		{"plus", 8, 4, R"({"id":"D","name":"Stream Deck +","size":{"columns":4,"rows":2},"type":7})"},
		{"xl", 32, 0, R"({"id":"D","name":"Stream Deck XL","size":{"columns":8,"rows":4},"type":2})"},
	};
	for (const Case& c : cases)
	{
		const Deck deck("D", *findDeviceModel(c.option));
		EXPECT_EQ(deck.deviceInfo(), json::parse(c.info)) << c.option;
		EXPECT_EQ(deck.keyCount(), c.keys) << c.option;
		EXPECT_EQ(deck.dialCount(), c.dials) << c.option;
		for (int i = 0; i < deck.size(); ++i)
			EXPECT_EQ(deck.key(i)->controller, i < c.keys ? "Keypad" : "Encoder") << c.option << " " << i;
	}
	EXPECT_EQ(findDeviceModel("XL"), nullptr);
	EXPECT_EQ(findDeviceModel("Plus"), nullptr);
}

TEST(Deck, DialEventsCarryWhatTheApplicationSends)
{
	const Manifest parsed = dialManifest();
	Deck deck("DEVICE", *findDeviceModel("plus"));
	deck.place(10, *parsed.find("volume"), "DIAL");
	DeckKey& dial = *deck.key(10);
	dial.settings = {{"step", 5}};
	const std::string around = R"({"action":"volume","context":"DIAL","device":"DEVICE","event":)";
	const std::string where = R"("controller":"Encoder","coordinates":{"column":2,"row":0},"settings":{"step":5})";
	struct Case { json frame; std::string expected; };
	const Case cases[] = {
		{deck.keyEvent("willAppear", dial), around + R"("willAppear","payload":{)" + where + R"(,"isInMultiAction":false}})"},
		{deck.keyEvent("willDisappear", dial), around + R"("willDisappear","payload":{)" + where + R"(,"isInMultiAction":false}})"},
		{deck.keyEvent("dialDown", dial), around + R"("dialDown","payload":{)" + where + "}}"},
		{deck.keyEvent("dialUp", dial), around + R"("dialUp","payload":{)" + where + "}}"},
		{deck.dialRotate(dial, -2, true), around + R"("dialRotate","payload":{)" + where + R"(,"ticks":-2,"pressed":true}})"},
		{deck.touchTap(dial, 30, 99, false), around + R"("touchTap","payload":{)" + where + R"(,"tapPos":[30,99],"hold":false}})"},
	};
	for (const Case& c : cases)
		EXPECT_EQ(c.frame, json::parse(c.expected)) << c.expected;
}

TEST(Deck, PlacesKeyActionsOnKeysAndDialActionsOnDialsInManifestOrder)
{
	const Manifest parsed = dialManifest();
	EXPECT_EQ(placed(parsed, "plus"), (std::vector<std::string>{
		"key", "both", "", "", "", "", "", "",  // the keys
		"volume", "both", "seek", "dial4",      // the dials: dial5 finds none free
	}));
	std::vector<std::string> standard(15, "");
	standard[0] = "key";
	standard[1] = "both";
	EXPECT_EQ(placed(parsed, "standard"), standard) << "a device without dials shows no dial actions";
	// The dials named first (--dials), then the others in the manifest's order; a name of no dial
	// action, or of a key action, is left out.
	EXPECT_EQ(placed(parsed, "plus", {"dial5", "key", "seek", "nothing", "dial5"}), (std::vector<std::string>{
		"key", "both", "", "", "", "", "", "",
		"dial5", "seek", "volume", "both",
	}));
}

TEST(Manifest, ReadsTheControllersAndTheDialsLayoutAndIcon)
{
	const Manifest parsed = dialManifest();
	struct Case { const char* action; bool keypad; bool encoder; const char* layout; const char* icon; };
	const Case cases[] = {
		{"key", true, false, "$X1", ""},
		{"volume", false, true, "$B1", "volume"},
		{"both", true, true, "$X1", "both-dial"},
	};
	for (const Case& c : cases)
	{
		const ManifestAction& action = *parsed.find(c.action);
		EXPECT_EQ(action.runsOn("Keypad"), c.keypad) << c.action;
		EXPECT_EQ(action.runsOn("Encoder"), c.encoder) << c.action;
		EXPECT_EQ(action.encoderLayout, c.layout) << c.action;
		EXPECT_EQ(action.encoderIcon, c.icon) << c.action;
	}
}
