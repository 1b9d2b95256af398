/*
 * Plays the host to a plugin object: sends it key and dial events, then checks the commands in the
 * fake VLC's request log and the frames that came back. A test marks the log or the frames, acts,
 * and reads what follows the mark, so a mark taken late would miss commands. Held time passes only
 * in later(), which moves the clock and then has the plugin look at its held keys. Where the
 * plugin's next command depends on VLC's last answer, the answers are queued before the event that
 * leads to them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ConnectedManager.h"
#include "DeckScript.h"
#include "FakeVlcServer.h"
#include "PluginFrames.h"
#include "TestClock.h"
#include "TestPaths.h"
#include "plugin/VlcStreamDeckPlugin.h"

using nlohmann::json;
using namespace PluginFrames;
using namespace std::chrono_literals;

// The keys that act when held, the Clear Playlist key and the equalizer's key and dial, in the
// plugin object with a fake VLC, on the plugin's clock set by the test.
namespace
{
const char* const kEqualizer = "com.brisko.vlc.equalizer";
const char* const kEqualizerDial = "com.brisko.vlc.equalizerdial";
const char* const kClearPlaylist = "com.brisko.vlc.clearplaylist";

// The equalizer member of VLC 3.0's status with Rock set, and the same with the bands of none.
json rockEqualizer()
{
	return json::parse(TestPaths::dataFile("vlc-status-equalizer.json"))["equalizer"];
}

json flatEqualizer()
{
	// Only the gains change, in place through the reference; the preamp stays Rock's, which the
	// dial test relies on when it turns the preamp after setting Flat.
	json flat = rockEqualizer();
	for (auto& [name, gain] : flat["bands"].items())
		gain = 0;
	return flat;
}

// The sample status with its equalizer member replaced. The tests pass an empty array for an
// equalizer that is off and an object for one that is on.
json statusWith(const json& inEqualizer)
{
	json status = FakeVlcServer::sampleStatus();
	status["equalizer"] = inEqualizer;
	return status;
}

class VlcStreamDeckPluginHeldKeys : public testing::Test
{
protected:
	// The plugin reads the time through the lambda at each call, so advancing the clock takes
	// effect without telling the plugin.
	VlcStreamDeckPluginHeldKeys()
	    : plugin(std::make_unique<VlcStreamDeckPlugin>(std::nullopt, 7000, OfflineImages(),
	                                                   [this]() { return clock.now(); })),
	      connected(plugin.get()), deck(connected.host)
	{
		deck.followRequests([this]() { plugin->waitForVlcRequests(); });
		deck.leaveOut(&isDiagnosisMessage);
	}

	~VlcStreamDeckPluginHeldKeys() override
	{
		// The connection holds a bare pointer to the plugin, so it has to end before the plugin is
		// destroyed. The reset then comes while the clock and the fake VLC, both used by the
		// plugin, still exist.
		connected.disconnect();
		plugin.reset();
	}

	void SetUp() override
	{
		ASSERT_TRUE(connected.registered());
		deck.sendSettings("127.0.0.1", vlc.portText(), "pw");
		ASSERT_TRUE(deck.settle());
	}

	// Does not wait for the plugin; a test that needs the key's first frames or requests to be
	// over calls settle() itself.
	void appear(const char* inAction, const std::string& inContext, const json& inSettings = json::object())
	{
		connected.host.sendText(keyEvent("willAppear", inAction, inContext, "DEVICE-1", {{"settings", inSettings}}));
	}

	// The settings go with each event, so a test passes the same ones on the way down and up. A
	// failed ASSERT here leaves only this helper, and the test runs on.
	void key(const char* inEvent, const char* inAction, const std::string& inContext, const json& inSettings)
	{
		connected.host.sendText(keyEvent(inEvent, inAction, inContext, "DEVICE-1", {{"settings", inSettings}}));
		ASSERT_TRUE(deck.settle());
	}

	// The plugin's clock moves on, and the held keys act on what is due by then.
	void later(std::chrono::milliseconds inBy)
	{
		// The clock moves first: the other way round, the plugin would judge what is due by the
		// old time.
		clock.advance(inBy);
		plugin->updateHeldKeys();
		ASSERT_TRUE(deck.settle());
	}

	// The commands that VLC received from request inMark on ("pl_next", "volume&val=+20"), through
	// the status or, for those that move VLC to another item, the quiet listing.
	std::vector<std::string> commandsSince(std::size_t inMark) const
	{
		// Requests without a command, such as plain status polls, match neither prefix and are
		// left out, so they cannot upset an exact list. The text between the prefix and the next
		// space is kept: "GET /requests/status.json?command=pl_stop HTTP/1.1" gives "pl_stop".
		std::vector<std::string> commands;
		const std::vector<std::string> requests = vlc.requests();
		for (std::size_t i = inMark; i < requests.size(); ++i)
			for (const std::string prefix : {"GET /requests/status.json?command=", "GET /requests/browse.json?command="})
				if (requests[i].rfind(prefix, 0) == 0)
					commands.push_back(
					    requests[i].substr(prefix.size(), requests[i].find(' ', prefix.size()) - prefix.size()));
		return commands;
	}

	// Members are built in this order and destroyed in reverse: the plugin needs the clock, the
	// connection needs the plugin, and the deck script needs the connection's host.
	TestClock clock;
	FakeVlcServer vlc;
	std::unique_ptr<VlcStreamDeckPlugin> plugin;
	ConnectedManager connected;
	DeckScript deck;
};

// A Stop key whose hold runs Next. The inner settings belong to the held action, not to the Stop
// key.
const json kStopHeldNext = {{"held", {{"action", "com.brisko.vlc.next"}, {"settings", json::object()}}}};
}

TEST_F(VlcStreamDeckPluginHeldKeys, AShortPressRunsTheKeysOwnPressOnReleaseAndAHoldItsHeldActionOnce)
{
	appear(kStop, "stop", kStopHeldNext);
	std::size_t asked = vlc.requestCount();
	key("keyDown", kStop, "stop", kStopHeldNext);
	later(300ms);
	EXPECT_EQ(commandsSince(asked), std::vector<std::string>{}) << "the key waits";
	key("keyUp", kStop, "stop", kStopHeldNext);
	EXPECT_EQ(commandsSince(asked), std::vector<std::string>{"pl_stop"});

	asked = vlc.requestCount();
	key("keyDown", kStop, "stop", kStopHeldNext);
	// 499 ms and then 1 ms pin the limit: a hold counts from exactly 500 ms after this press, and
	// the 300 ms of the press before do not add to it.
	later(499ms);
	EXPECT_EQ(commandsSince(asked), std::vector<std::string>{});
	later(1ms);
	EXPECT_EQ(commandsSince(asked), std::vector<std::string>{"pl_next"});
	later(2s);
	key("keyUp", kStop, "stop", kStopHeldNext);
	EXPECT_EQ(commandsSince(asked), std::vector<std::string>{"pl_next"}) << "once, and nothing on the way up";
}

TEST_F(VlcStreamDeckPluginHeldKeys, AKeyWithoutAHeldActionActsOnItsWayDown)
{
	appear(kStop, "stop");
	const std::size_t asked = vlc.requestCount();
	key("keyDown", kStop, "stop", json::object());
	EXPECT_EQ(commandsSince(asked), std::vector<std::string>{"pl_stop"}) << "before any time has passed";
	key("keyUp", kStop, "stop", json::object());
	later(1s);
	EXPECT_EQ(commandsSince(asked), std::vector<std::string>{"pl_stop"});
}

TEST_F(VlcStreamDeckPluginHeldKeys, TheClearPlaylistKeyEmptiesThePlaylistOnlyWhenHeld)
{
	appear(kClearPlaylist, "clear");
	// One mark serves both presses, so the single pl_empty further down also shows that the short
	// press never sent anything late.
	std::size_t asked = vlc.requestCount();
	key("keyDown", kClearPlaylist, "clear", json::object());
	later(400ms);
	key("keyUp", kClearPlaylist, "clear", json::object());
	// Goes well past 500 ms after the release, to show that letting go ended the hold.
	later(1s);
	EXPECT_EQ(commandsSince(asked), std::vector<std::string>{}) << "a brush of the key";

	key("keyDown", kClearPlaylist, "clear", json::object());
	later(500ms);
	EXPECT_EQ(commandsSince(asked), std::vector<std::string>{"pl_empty"});
	key("keyUp", kClearPlaylist, "clear", json::object());
	EXPECT_EQ(commandsSince(asked), std::vector<std::string>{"pl_empty"});
}

TEST_F(VlcStreamDeckPluginHeldKeys, AKeyThatRepeatsWhileHeldSumsTheRepeatsDueIntoOneRequest)
{
	const json settings = {{"repeat", true}};
	appear(kVolumeUp, "up", settings);
	const std::size_t asked = vlc.requestCount();
	key("keyDown", kVolumeUp, "up", settings);
	EXPECT_EQ(commandsSince(asked), std::vector<std::string>{"volume&val=+10"}) << "at once, as ever";
	later(500ms);
	EXPECT_EQ(commandsSince(asked), (std::vector<std::string>{"volume&val=+10", "volume&val=+10"}));
	// The clock jumps from 0.5 to 0.9 s in one step. Repeats come 200 ms apart, so two are due,
	// and 2 x 10 makes the single +20.
	later(400ms);
	EXPECT_EQ(commandsSince(asked), (std::vector<std::string>{"volume&val=+10", "volume&val=+10", "volume&val=+20"}))
	    << "the repeats of 0.7 and 0.9 s as one";
	key("keyUp", kVolumeUp, "up", settings);
	later(1s);
	EXPECT_EQ(commandsSince(asked).size(), 3u) << "no more once the key is up";
}

// The delay keys repeat as the volume keys do; VLC takes the delay itself, so each repeat counts
// its step from the delay VLC last reported (this VLC's stays at 0).
TEST_F(VlcStreamDeckPluginHeldKeys, TheDelayKeysRepeatWhileHeld)
{
	for (const char* action : {"com.brisko.vlc.subtitledelay", "com.brisko.vlc.audiodelay"})
	{
		// The step is in milliseconds and VLC's command in seconds: -50 becomes -0.05.
		const json settings = {{"repeat", true}, {"delayStep", -50}};
		appear(action, action, settings);
		const std::size_t asked = vlc.requestCount();
		key("keyDown", action, action, settings);
		ASSERT_EQ(commandsSince(asked).size(), 1u) << action << ": at once";
		const std::string command = commandsSince(asked).front();
		// Looks for a part of the command only, as its name differs between the two actions.
		EXPECT_NE(command.find("delay&val=-0.05"), std::string::npos) << command;
		later(500ms);
		EXPECT_EQ(commandsSince(asked), (std::vector<std::string>{command, command})) << action;
		key("keyUp", action, action, settings);
		later(1s);
		EXPECT_EQ(commandsSince(asked).size(), 2u) << action << ": no more once the key is up";
	}
}

TEST_F(VlcStreamDeckPluginHeldKeys, AHeldActionOfAFurtherKeyRowRunsWithItsOwnSettings)
{
	const json settings = {{"held", {{"action", "com.brisko.vlc.seekforward"}, {"settings", {{"seconds", 42}}}}}};
	appear(kMute, "mute", settings);
	const std::size_t asked = vlc.requestCount();
	key("keyDown", kMute, "mute", settings);
	// 600 ms is past the limit, so the hold has run by the release; the list then shows that
	// Mute's own press is not sent as well.
	later(600ms);
	key("keyUp", kMute, "mute", settings);
	EXPECT_EQ(commandsSince(asked), std::vector<std::string>{"seek&val=+42"});
}

TEST_F(VlcStreamDeckPluginHeldKeys, ThePresetKeyTurnsTheEqualizerOnSetsItsPresetShowsItsNameAndLightsWhileSet)
{
	const json preset = {{"preset", "13"}};
	const std::size_t shown = deck.mark();
	appear(kEqualizer, "rock", preset);
	appear(kEqualizer, "eq", {{"preset", "onoff"}});
	// The name comes from the preset number alone, before any press.
	ASSERT_TRUE(deck.waitFor(setTitle("rock", "Rock"), shown));
	ASSERT_TRUE(deck.settle());

	// VLC's answers: on, then the preset's bands.
	vlc.setNextDocuments({statusWith({{"preamp", 12}}), statusWith(rockEqualizer())});
	// Marked and queued only after settle(), so that what the keys asked for on appearing neither
	// counts nor uses up an answer.
	const std::size_t asked = vlc.requestCount();
	const std::size_t pressed = deck.mark();
	key("keyDown", kEqualizer, "rock", preset);
	EXPECT_EQ(commandsSince(asked), (std::vector<std::string>{"enableeq&val=1", "setpreset&val=13"}));
	const std::vector<std::string> frames = deck.framesSince(pressed);
	// Searched for rather than compared as a list, since other frames may come with them. The
	// on/off key lights from the same answers as the preset key.
	EXPECT_NE(std::find(frames.begin(), frames.end(), setState("rock", 1)), frames.end());
	EXPECT_NE(std::find(frames.begin(), frames.end(), setState("eq", 1)), frames.end());
}

// VLC 3 takes a preset only from an equalizer it has turned on once before in the same run.
TEST_F(VlcStreamDeckPluginHeldKeys, APresetThatVlcDidNotTakeIsSetOnceMoreAfterTheEqualizerWentOffAndOn)
{
	const json preset = {{"preset", "13"}};
	appear(kEqualizer, "rock", preset);
	ASSERT_TRUE(deck.settle());
	// One answer for each command expected below. The flat bands after the first setpreset are
	// what shows that preset 13 was not taken; the empty array answers the switching off, and
	// Rock's bands end the second try.
	vlc.setNextDocuments({statusWith({{"preamp", 12}}), statusWith(flatEqualizer()), statusWith(json::array()),
	                      statusWith({{"preamp", 12}}), statusWith(rockEqualizer())});
	const std::size_t asked = vlc.requestCount();
	key("keyDown", kEqualizer, "rock", preset);
	EXPECT_EQ(commandsSince(asked), (std::vector<std::string>{"enableeq&val=1", "setpreset&val=13", "enableeq&val=0",
	                                                          "enableeq&val=1", "setpreset&val=13"}));
}

TEST_F(VlcStreamDeckPluginHeldKeys, TheEqualizerDialBrowsesThePresetsSetsOneOnAPressAndMovesThePreampWhilePressed)
{
	vlc.setStatusDocument(statusWith(rockEqualizer()));
	// The bar is the preset's place in percent, rounded down: 14 of 18 gives 77, 1 of 18 gives 5.
	// Off is 0.
	const auto strip = [](const std::string& inTitle, const std::string& inValue, int inBar) {
		return setFeedback("dial", {{"indicator", {{"value", inBar}}}, {"title", inTitle}, {"value", inValue}});
	};
	const std::size_t shown = deck.mark();
	connected.host.sendText(keyEvent("willAppear", kEqualizerDial, "dial", "DEVICE-1", dialPayload()));
	ASSERT_TRUE(deck.waitFor(strip("Equalizer", "Off", 0), shown)) << "the status before";
	// The new status document reaches the strip only with this request. Rock is the fourteenth
	// preset because VLC's numbers start at 0 and the strip counts from 1.
	plugin->updateVlcStatus();
	ASSERT_TRUE(deck.waitFor(strip("Rock", "14 / 18", 77), shown));
	ASSERT_TRUE(deck.settle());

	const auto dial = [this](const char* inEvent, const json& inExtra) {
		const std::size_t mark = deck.mark();
		connected.host.sendText(keyEvent(inEvent, kEqualizerDial, "dial", "DEVICE-1", dialPayload(inExtra)));
		return deck.framesSince(mark);
	};
	std::size_t asked = vlc.requestCount();
	// 14 + 4 reaches the last place, 18; one tick more wraps to 1.
	EXPECT_EQ(dial("dialRotate", {{"ticks", 4}}), std::vector<std::string>{strip("Techno", "18 / 18", 100)});
	EXPECT_EQ(dial("dialRotate", {{"ticks", 1}}), std::vector<std::string>{strip("Flat", "1 / 18", 5)})
	    << "round from the last to the first";
	EXPECT_EQ(commandsSince(asked), std::vector<std::string>{}) << "browsing asks nothing of VLC";
	// The first answer has Flat's bands, so preset 0 counts as taken and is not sent again.
	vlc.setNextDocuments({statusWith(flatEqualizer()), statusWith(rockEqualizer())});
	dial("dialDown", json::object());
	EXPECT_EQ(commandsSince(asked), std::vector<std::string>{"setpreset&val=0"}) << "on already";

	asked = vlc.requestCount();
	// Turned while pressed, the dial moves the preamp by 1 dB a tick instead of browsing: 5 - 2 =
	// 3.
	dial("dialRotate", {{"ticks", -2}, {"pressed", true}});
	EXPECT_EQ(commandsSince(asked), std::vector<std::string>{"preamp&val=3"}) << "from VLC's 5 dB";
	// A tap switches the equalizer off, as it is on here.
	dial("touchTap", json::object());
	EXPECT_EQ(commandsSince(asked), (std::vector<std::string>{"preamp&val=3", "enableeq&val=0"}));
}
