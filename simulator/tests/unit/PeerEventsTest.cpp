#include <map>
#include <set>

#include <gtest/gtest.h>

#include <boost/asio.hpp>

#include "Peers.h"

using nlohmann::json;

namespace
{
// The simulator's parts around a deck of 3 by 1 keys holding "next" (one state) and
// "playpause" (two states), with no peer connected: what the events do to the deck, the
// settings and the log shows without one. Frames go through the same check and table as
// those of a real peer.
class DeckPeers : public ::testing::Test
{
protected:
	explicit DeckPeers(Deck deck = Deck("DEVICE", 3, 1))
		: mModel(ApplicationFacts(), std::move(deck), std::string()),
		  mPlugin(mIo, mModel, mLog),
		  mInspector(mModel),
		  mPages(mModel, mLog),
		  mPeers{mModel, mLog, mPlugin, mInspector, mPages}
	{
		std::string error;
		EXPECT_TRUE(Manifest::parse(json::parse(R"({"Actions": [
			{"UUID": "next", "Name": "Next", "States": [{"Image": "next", "Title": "Next"}]},
			{"UUID": "playpause", "Name": "Play/Pause", "States": [{"Image": "play"}, {"Image": "pause"}]}
		]})"), mModel.manifest, error)) << error;
		mModel.deck.place(0, mModel.manifest.actions[0], "NEXT");
		mModel.deck.place(1, mModel.manifest.actions[1], "PLAY");
		mModel.onChanged = [this]() { ++mChanges; };
	}

	// Checks and applies one frame; returns the problem, empty when it was applied.
	std::string send(const EventTable& table, const std::string& text, const char* nameMember = "event")
	{
		const CheckedFrame checked = checkFrame(table, text, scopeOf(mPeers), nameMember);
		if (checked.ok())
			checked.row->apply(mPeers, checked);
		return checked.problem;
	}
	void fromPlugin(const std::string& text) { EXPECT_EQ(send(pluginEvents(), text), "") << text; }
	void fromPage(const std::string& text) { EXPECT_EQ(send(pageEvents(), text, "type"), "") << text; }

	// What the page shows of a key.
	json shown(int key) const { return mPages.snapshot()["keys"][key]; }

	boost::asio::io_context mIo;
	EventLog mLog{false};
	DeckModel mModel;
	PluginLink mPlugin;
	InspectorLink mInspector;
	PageHub mPages;
	Peers mPeers;
	int mChanges = 0;
};
}

TEST_F(DeckPeers, PluginLooksReachThePageInTheKeysState)
{
	struct Case { std::vector<const char*> frames; const char* title; const char* image; int state; };
	const Case cases[] = {
		{{R"({"event":"setTitle","context":"PLAY","payload":{"title":"Both"}})"}, "Both", "/plugin/play", 0},
		{{R"({"event":"setTitle","context":"PLAY","payload":{"title":"Second","state":1}})"}, "", "/plugin/play", 0},
		{{R"({"event":"setTitle","context":"PLAY","payload":{"title":"Second","state":1}})",
		  R"({"event":"setState","context":"PLAY","payload":{"state":1}})"}, "Second", "/plugin/pause", 1},
		{{R"({"event":"setImage","context":"PLAY","payload":{"image":"data:image/png;base64,AA=="}})"},
		 "", "data:image/png;base64,AA==", 0},
	};
	for (const Case& c : cases)
	{
		Deck::forgetLooks(*mModel.deck.key(1));
		mChanges = 0;
		for (const char* frame : c.frames)
			fromPlugin(frame);
		EXPECT_EQ(shown(1)["title"], c.title) << c.frames.front();
		EXPECT_EQ(shown(1)["image"], c.image) << c.frames.front();
		EXPECT_EQ(shown(1)["state"], c.state) << c.frames.front();
		EXPECT_EQ(mChanges, static_cast<int>(c.frames.size())) << "every look tells the page once: " << c.frames.front();
	}
}

TEST_F(DeckPeers, APressIsOneDownAndOneUpAndTogglesATwoStateKey)
{
	fromPage(R"({"type":"keyUp","key":1})");
	EXPECT_EQ(mChanges, 0) << "a release without a press does nothing";
	fromPage(R"({"type":"keyDown","key":1})");
	fromPage(R"({"type":"keyDown","key":1})");
	EXPECT_EQ(mModel.pressed, std::set<int>{1});
	fromPage(R"({"type":"keyUp","key":1})");
	fromPage(R"({"type":"keyUp","key":1})");
	EXPECT_TRUE(mModel.pressed.empty());
	EXPECT_EQ(shown(1)["state"], 1);
	EXPECT_EQ(mChanges, 1);
	fromPage(R"({"type":"keyDown","key":2})");
	EXPECT_TRUE(mModel.pressed.empty()) << "an empty key cannot be pressed";
}

TEST_F(DeckPeers, ASelectedKeyKeepsItsInspectorWhenItGetsAnotherAction)
{
	fromPage(R"({"type":"select","key":0})");
	const std::string firstUUID = mModel.inspector.uuid;
	EXPECT_EQ(mModel.inspector.key, 0);
	EXPECT_EQ(firstUUID.size(), 32u);
	EXPECT_EQ(mPages.snapshot()["inspector"]["uuid"], firstUUID);

	fromPage(R"({"type":"assign","key":0,"action":"playpause"})");
	EXPECT_EQ(shown(0)["action"], "playpause");
	EXPECT_EQ(mModel.inspector.key, 0);
	EXPECT_NE(mModel.inspector.uuid, firstUUID) << "the inspector of the new action registers anew";

	fromPage(R"({"type":"assign","key":0,"action":"unknown"})");
	EXPECT_EQ(shown(0)["action"], "playpause") << "an action the manifest lacks changes nothing";
	fromPage(R"({"type":"assign","key":0,"action":""})");
	EXPECT_EQ(shown(0)["action"], "");
	EXPECT_EQ(mModel.deck.indexOf("PLAY"), 1);

	fromPage(R"({"type":"select","key":9})");
	EXPECT_FALSE(mModel.inspector.open());
	EXPECT_TRUE(mPages.snapshot()["inspector"].is_null());
}

TEST_F(DeckPeers, PasswordsThePluginStoresAreMaskedInTheLogFromThenOn)
{
	const std::string pluginUUID = mPlugin.uuid();
	fromPlugin(R"({"event":"setGlobalSettings","context":")" + pluginUUID + R"(","payload":{"vlcPassword":"s3cret"}})");
	EXPECT_EQ(mModel.settings.settings(), json({{"vlcPassword", "s3cret"}}));
	fromPlugin(R"({"event":"setGlobalSettings","context":")" + pluginUUID + R"(","payload":{}})");
	fromPlugin(R"({"event":"logMessage","payload":{"message":"password s3cret"}})");
	EXPECT_EQ(mLog.entries().back()["text"], "password ********");
	EXPECT_EQ(mLog.entries().back()["level"], "plugin");
}

TEST_F(DeckPeers, PluginSettingsLandOnTheirKeyOnly)
{
	fromPlugin(R"({"event":"setSettings","context":"NEXT","payload":{"a":1}})");
	EXPECT_EQ(mModel.deck.key(0)->settings, json({{"a", 1}}));
	EXPECT_EQ(mModel.deck.key(1)->settings, json::object());
	EXPECT_EQ(mChanges, 0) << "settings are not shown on the page";
}

namespace
{
// A Stream Deck + whose first key holds "next" and whose first two dials hold "volume"
// (layout $B1) and "seek" (the default layout, with a title of its own).
class DialPeers : public DeckPeers
{
protected:
	DialPeers() : DeckPeers(Deck("DEVICE", *findDeviceModel("plus")))
	{
		std::string error;
		EXPECT_TRUE(Manifest::parse(json::parse(R"({"Actions": [
			{"UUID": "next", "Name": "Next", "States": [{"Image": "next"}]},
			{"UUID": "volume", "Name": "Volume", "Controllers": ["Encoder"], "Encoder": {"layout": "$B1", "Icon": "vol"},
			 "States": [{"Image": "volume"}]},
			{"UUID": "seek", "Name": "Seek", "Controllers": ["Encoder"], "States": [{"Image": "seek", "Title": "Jump"}]}
		]})"), mModel.manifest, error)) << error;
		for (int i = 0; i < mModel.deck.size(); ++i)
			mModel.deck.clear(i);
		const char* contexts[] = {"NEXT", "VOLUME", "SEEK"};
		int next = 0;
		mModel.deck.placeActions(mModel.manifest.actions, [&]() { return std::string(contexts[next++]); });
	}

	// What the strip of dial i (0 is the leftmost) shows, by item key.
	std::map<std::string, json> strip(int dial) const
	{
		std::map<std::string, json> items;
		const json snapshot = mPages.snapshot();
		for (const json& item : snapshot["dials"][dial]["items"])
			items[item["key"].get<std::string>()] = item;
		return items;
	}
	std::string layout(int dial) const { return mPages.snapshot()["dials"][dial]["layout"]; }
};
}

TEST_F(DialPeers, TheStripShowsTheLayoutsItemsWithWhatThePluginGaveThem)
{
	EXPECT_EQ(layout(0), "$B1");
	EXPECT_EQ(strip(0)["title"]["value"], "Volume") << "a dial's title is its action's name at first";
	EXPECT_EQ(strip(0)["icon"]["value"], "/plugin/vol");
	EXPECT_EQ(strip(0)["indicator"]["rect"], json({76, 74, 108, 20}));
	EXPECT_EQ(strip(1)["title"]["value"], "Jump") << "... or the title of its manifest";
	EXPECT_EQ(layout(1), "$X1");

	fromPlugin(R"({"event":"setFeedback","context":"VOLUME","payload":{"value":"64 %","indicator":{"value":64,"bar_fill_c":"#0f0"}}})");
	fromPlugin(R"({"event":"setFeedback","context":"VOLUME","payload":{"indicator":70,"title":{"color":"#f00"}}})");
	EXPECT_EQ(strip(0)["value"]["value"], "64 %");
	EXPECT_EQ(strip(0)["indicator"]["value"], 70);
	EXPECT_EQ(strip(0)["indicator"]["bar_fill_c"], "#0f0") << "what the plugin gave before stays";
	EXPECT_EQ(strip(0)["title"]["value"], "Volume");
	EXPECT_EQ(strip(0)["title"]["color"], "#f00");
	fromPlugin(R"({"event":"setFeedback","context":"VOLUME","payload":{"indicator":null}})");
	EXPECT_EQ(strip(0)["indicator"]["value"], 0) << "null gives the item back to its layout";
	EXPECT_EQ(mChanges, 3);

	fromPlugin(R"({"event":"setTitle","context":"SEEK","payload":{"title":"0:42"}})");
	EXPECT_EQ(strip(1)["title"]["value"], "0:42");
}

TEST_F(DialPeers, ANewLayoutStartsFreshAndThePluginsEndRestoresTheManifests)
{
	fromPlugin(R"({"event":"setFeedback","context":"VOLUME","payload":{"value":"64 %"}})");
	fromPlugin(R"({"event":"setFeedbackLayout","context":"VOLUME","payload":{"layout":"$A1"}})");
	EXPECT_EQ(layout(0), "$A1");
	EXPECT_EQ(strip(0)["value"].value("value", std::string("none")), "none");
	EXPECT_EQ(strip(0).count("indicator"), 0u);
	fromPlugin(R"({"event":"setFeedback","context":"VOLUME","payload":{"value":"1"}})");

	mModel.pluginEnded();
	EXPECT_EQ(layout(0), "$B1");
	EXPECT_EQ(strip(0)["value"].value("value", std::string("none")), "none");
}

TEST_F(DialPeers, DialsAndKeysTakeOnlyTheirOwnMessagesAndActions)
{
	const int volume = mModel.deck.keyCount();
	struct Case { std::string message; std::set<int> pressed; };
	const Case cases[] = {
		{R"({"type":"dialDown","key":)" + std::to_string(volume) + "}", {volume}},
		{R"({"type":"dialDown","key":0})", {}},
		{R"({"type":"keyDown","key":)" + std::to_string(volume) + "}", {}},
		{R"({"type":"dialDown","key":)" + std::to_string(volume + 2) + "}", {}},
	};
	for (const Case& c : cases)
	{
		mModel.pressed.clear();
		fromPage(c.message);
		EXPECT_EQ(mModel.pressed, c.pressed) << c.message;
	}
	fromPage(R"({"type":"dialDown","key":)" + std::to_string(volume) + "}");
	fromPage(R"({"type":"dialUp","key":)" + std::to_string(volume) + "}");
	EXPECT_TRUE(mModel.pressed.empty());

	fromPage(R"({"type":"assign","key":1,"action":"volume"})");
	EXPECT_EQ(mModel.deck.key(1)->action, "") << "a dial action does not go on a key";
	fromPage(R"({"type":"assign","key":)" + std::to_string(volume + 3) + R"(,"action":"next"})");
	EXPECT_EQ(mModel.deck.key(volume + 3)->action, "") << "a key action does not go on a dial";
	fromPage(R"({"type":"assign","key":)" + std::to_string(volume + 3) + R"(,"action":"seek"})");
	EXPECT_EQ(mModel.deck.key(volume + 3)->action, "seek");
	EXPECT_EQ(mModel.deck.key(volume + 3)->controller, "Encoder");
}

TEST(PageMessageCheck, DialMessagesNameADialAndWholeTicksAndPlaces)
{
	struct Case { const char* message; const char* problem; };
	const Case cases[] = {
		{R"({"type":"dialRotate","key":8,"ticks":-3})", ""},
		{R"({"type":"touchTap","key":8,"x":10,"y":20,"hold":true})", ""},
		{R"({"type":"dialRotate","key":8,"ticks":0})", "dialRotate: \"ticks\" must be a whole number other than 0"},
		{R"({"type":"dialRotate","key":8,"ticks":1.5})", "dialRotate: \"ticks\" must be a whole number other than 0"},
		{R"({"type":"dialRotate","ticks":1})", "dialRotate: \"key\" must be a key's index"},
		{R"({"type":"touchTap","key":8,"x":10})", "touchTap: \"x\" and \"y\" must be whole numbers"},
	};
	for (const Case& c : cases)
		EXPECT_EQ(checkFrame(pageEvents(), c.message, FrameScope(), "type").problem, c.problem) << c.message;
}
