#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "ConnectedManager.h"
#include "DeckScript.h"
#include "PluginFrames.h"
#include "RealVlc.h"
#include "StatusWait.h"
#include "TestClock.h"
#include "player/VlcConnectionManager.h"
#include "player/VlcPlaylist.h"
#include "player/VlcStatus.h"
#include "plugin/VlcStreamDeckPlugin.h"

using nlohmann::json;
using namespace PluginFrames;
using namespace std::chrono_literals;

// The keys that act when held, the Clear Playlist key and the equalizer, against the real VLC:
// the plugin object runs in the test, on its clock set by the test, so that a hold is a step
// of that clock and no test waits half a second for it.
namespace
{
const char* const kEqualizerKey = "com.brisko.vlc.equalizer";
const char* const kEqualizerDial = "com.brisko.vlc.equalizerdial";
const char* const kClearPlaylist = "com.brisko.vlc.clearplaylist";
const std::chrono::milliseconds kFrameWait = 15s;

class HeldKeysWithVlcTest : public testing::Test
{
protected:
	HeldKeysWithVlcTest()
	    : plugin(std::make_unique<VlcStreamDeckPlugin>(std::nullopt, 7000, OfflineImages(),
	                                                   [this]() { return clock.now(); })),
	      connected(plugin.get()), deck(connected.host)
	{
		deck.followRequests([this]() { plugin->waitForVlcRequests(); });
		deck.leaveOut(&isDiagnosisMessage);
	}

	~HeldKeysWithVlcTest() override
	{
		connected.disconnect();
		plugin.reset();
	}

	void SetUp() override
	{
		ASSERT_TRUE(vlc.ready()) << vlc.report();
		vlc.configure(client);
		ASSERT_EQ(waitFor([](const VlcStatus& s) { return s.playState() == Playing && s.length() > 0; }).playState(),
		          Playing);
		ASSERT_TRUE(connected.registered());
		deck.sendSettings(vlc.host(), vlc.port(), vlc.password());
		ASSERT_TRUE(deck.settle());
	}

	void TearDown() override
	{
		if (HasFailure())
			std::cerr << vlc.report();
	}

	void appear(const char* inAction, const std::string& inContext, const json& inSettings = json::object())
	{
		connected.host.sendText(keyEvent("willAppear", inAction, inContext, "DEVICE-1", {{"settings", inSettings}}));
	}

	void key(const char* inEvent, const char* inAction, const std::string& inContext, const json& inSettings)
	{
		connected.host.sendText(keyEvent(inEvent, inAction, inContext, "DEVICE-1", {{"settings", inSettings}}));
		ASSERT_TRUE(deck.settle());
	}

	// The plugin's clock moves on, and the held keys act on what is due by then.
	void later(std::chrono::milliseconds inBy)
	{
		clock.advance(inBy);
		plugin->updateHeldKeys();
		ASSERT_TRUE(deck.settle());
	}

	VlcStatus waitFor(const std::function<bool(const VlcStatus&)>& inWanted)
	{
		return waitForStatus(client, inWanted, 10s);
	}

	VlcPlaylist playlist()
	{
		VlcPlaylist read;
		VlcConnectionManager::Failure failure;
		EXPECT_TRUE(client.readPlaylist(read, failure)) << failure.logMessage;
		return read;
	}

	RealVlc vlc;
	VlcConnectionManager client;
	TestClock clock;
	std::unique_ptr<VlcStreamDeckPlugin> plugin;
	ConnectedManager connected;
	DeckScript deck;
};
}

TEST_F(HeldKeysWithVlcTest, AHeldKeyRunsItsHeldActionAndAShortPressItsOwn)
{
	// A seek key that pauses VLC when held.
	const json settings = {{"seconds", 30},
	                       {"held", {{"action", kPause}, {"settings", {{"pressMode", "pause"}}}}}};
	appear(kSeekForward, "seek", settings);
	const double before = waitFor([](const VlcStatus&) { return true; }).time();
	key("keyDown", kSeekForward, "seek", settings);
	later(200ms);
	key("keyUp", kSeekForward, "seek", settings);
	const VlcStatus seeked = waitFor([before](const VlcStatus& s) { return s.time() >= before + 30; });
	EXPECT_GE(seeked.time(), before + 30) << "the short press seeks";
	EXPECT_EQ(seeked.playState(), Playing);

	key("keyDown", kSeekForward, "seek", settings);
	later(500ms);
	EXPECT_EQ(waitFor([](const VlcStatus& s) { return s.playState() == Paused; }).playState(), Paused)
	    << "the hold pauses";
	const double paused = waitFor([](const VlcStatus&) { return true; }).time();
	key("keyUp", kSeekForward, "seek", settings);
	EXPECT_LT(waitFor([](const VlcStatus&) { return true; }).time(), paused + 30) << "and does not seek";
}

TEST_F(HeldKeysWithVlcTest, TheClearPlaylistKeyEmptiesThePlaylistOnlyWhenHeld)
{
	const std::size_t items = playlist().size();
	ASSERT_GE(items, 3u);
	appear(kClearPlaylist, "clear");
	key("keyDown", kClearPlaylist, "clear", json::object());
	later(300ms);
	key("keyUp", kClearPlaylist, "clear", json::object());
	EXPECT_EQ(playlist().size(), items) << "a brush of the key empties nothing";
	EXPECT_EQ(waitFor([](const VlcStatus&) { return true; }).playState(), Playing);

	key("keyDown", kClearPlaylist, "clear", json::object());
	later(500ms);
	EXPECT_EQ(waitFor([](const VlcStatus& s) { return s.playState() == Stopped; }).playState(), Stopped);
	EXPECT_TRUE(playlist().empty());
	key("keyUp", kClearPlaylist, "clear", json::object());
}

TEST_F(HeldKeysWithVlcTest, AVolumeKeyRepeatsWhileHeld)
{
	json result;
	ASSERT_TRUE(client.sendVolume(256, result));
	waitFor([](const VlcStatus& s) { return s.volume() == 256; });
	const json settings = {{"repeat", true}};
	appear(kVolumeDown, "down", settings);
	key("keyDown", kVolumeDown, "down", settings);
	EXPECT_EQ(waitFor([](const VlcStatus& s) { return s.volume() == 246; }).volume(), 246) << "at once";
	later(500ms);
	EXPECT_EQ(waitFor([](const VlcStatus& s) { return s.volume() == 236; }).volume(), 236) << "held half a second";
	later(400ms);
	EXPECT_EQ(waitFor([](const VlcStatus& s) { return s.volume() == 216; }).volume(), 216) << "two repeats more";
	key("keyUp", kVolumeDown, "down", settings);
	later(1s);
	EXPECT_EQ(waitFor([](const VlcStatus&) { return true; }).volume(), 216) << "none once the key is up";
}

TEST_F(HeldKeysWithVlcTest, AnEqualizerPresetKeySetsItsPresetAndShowsItLitAndTheDialShowsItToo)
{
	const std::size_t from = deck.mark();
	appear(kEqualizerKey, "rock", {{"preset", "13"}});
	appear(kEqualizerKey, "eq", {{"preset", "onoff"}});
	connected.host.sendText(keyEvent("willAppear", kEqualizerDial, "dial", "DEVICE-1", dialPayload()));
	EXPECT_TRUE(deck.waitFor(setTitle("rock", "Rock"), from, kFrameWait));
	ASSERT_TRUE(deck.settle());
	EXPECT_FALSE(waitFor([](const VlcStatus&) { return true; }).equalizer().on()) << "a fresh VLC";

	const std::size_t pressed = deck.mark();
	key("keyDown", kEqualizerKey, "rock", {{"preset", "13"}});
	const VlcStatus set = waitFor([](const VlcStatus& s) { return s.equalizer().presetSet() == 13; });
	EXPECT_TRUE(set.equalizer().on());
	EXPECT_EQ(set.equalizer().presetSet(), 13) << "Rock";
	EXPECT_TRUE(deck.waitFor(setState("rock", 1), pressed, kFrameWait));
	EXPECT_TRUE(deck.waitFor(setState("eq", 1), pressed, kFrameWait));
	EXPECT_TRUE(deck.waitFor(setFeedback("dial", {{"indicator", {{"value", 77}}}, {"title", "Rock"}, {"value", "14 / 18"}}),
	                         pressed, kFrameWait));

	// The on and off key turns it off; the preset key goes dark with it.
	const std::size_t off = deck.mark();
	key("keyDown", kEqualizerKey, "eq", {{"preset", "onoff"}});
	EXPECT_FALSE(waitFor([](const VlcStatus& s) { return !s.equalizer().on(); }).equalizer().on());
	EXPECT_TRUE(deck.waitFor(setState("rock", 0), off, kFrameWait));
	EXPECT_TRUE(deck.waitFor(setState("eq", 0), off, kFrameWait));
}
