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
	DeckPeers()
		: mModel(ApplicationFacts(), Deck("DEVICE", 3, 1), std::string()),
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
