/*
 * Drives the plugin in-process with deck events and checks both of its outputs: the frames it
 * sends back to the deck and the request targets that reach a fake VLC. A test settles the deck,
 * takes a mark of the frames or requests, acts, and compares what came after the mark, so traffic
 * from its own setup does not disturb the comparison. The fixture's tests make ticks by hand and
 * can therefore expect exact lists. The timer tests at the end have polls running beside the
 * events, so they wait for counts instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "FakeVlcServer.h"
#include "InProcessPlugin.h"
#include "PluginFrames.h"
#include "plugin/VlcStreamDeckPlugin.h"

using nlohmann::json;
using namespace PluginFrames;
using namespace std::chrono_literals;

namespace
{
const char* const kPluginUUID = InProcessPlugin::kPluginUUID;
const char* const kPassword = InProcessPlugin::kPassword;
// A refused password gives the same text in the log and in the state message. Other failures log
// more detail than the keys are told, such as the 403 in the Forbidden case below.
const char* const kAuthFailed = "Authentication to VLC Server failed.";

// Ticks come only from the test's own UpdateTimer() calls.
class VlcStreamDeckPluginTest : public ::testing::Test, protected InProcessPlugin
{
protected:
	VlcStreamDeckPluginTest() : InProcessPlugin(std::nullopt) {}
	// A fatal failure in SetUp makes gtest skip the test body, so no test runs on a connection
	// that did not register.
	void SetUp() override { ASSERT_TRUE(connected.registered()); }

	// VLC's status with the given fields replaced.
	static json status(const json& inChanges)
	{
		// merge_patch merges nested objects and removes a member whose new value is null. So
		// {"state", nullptr} gives a status without a state, and a changed title leaves the file
		// name beside it in place.
		json document = FakeVlcServer::sampleStatus();
		document.merge_patch(inChanges);
		return document;
	}
};
}

namespace
{
// The first player's tables, run for the first player and for a further one on the same fake VLC
// (the first then on a VLC of its own): one path serves every player.
class VlcStreamDeckPluginEveryPlayer : public VlcStreamDeckPluginTest, public ::testing::WithParamInterface<bool>
{
protected:
	// The id ties a key to its player: the same text stands in the key's settings and in the
	// vlcPlayers list of the global settings.
	static constexpr const char* kFurtherId = "0a0b0c0d";

	bool further() const { return GetParam(); }

	// The key's payload, naming the key's player.
	json keyed(json inPayload) const
	{
		// The payload is a copy, so the case tables stay as they are. The subscript creates
		// "settings" when the payload has none and otherwise keeps what is there, such as
		// pressMode.
		if (further())
			inPayload["settings"]["player"] = kFurtherId;
		return inPayload;
	}

	void appearKey(const char* inAction, const std::string& inContext)
	{
		if (!further())
			return deck.appear(inAction, inContext);
		// Sent as raw text because this event has to carry a payload that names the player. The
		// test settles the deck later, before it takes its first mark.
		connected.host.sendText(keyEvent("willAppear", inAction, inContext, "DEVICE-1", keyed(json::object())));
	}

	void pressKey(const char* inAction, const std::string& inContext, const json& inPayload)
	{
		deck.press(inAction, inContext, keyed(inPayload));
	}

	// The fake VLC is the key's player's.
	void connectPlayer()
	{
		if (!further())
			return connectVlc();
		// The first player gets a VLC on another port. A request sent to the wrong player would
		// then be missing from the targets recorded by vlc, and the comparison would fail.
		deck.sendSettingsPayload({{"settings",
		                           {{"vlcHost", "127.0.0.1"},
		                            {"vlcPort", first.portText()},
		                            {"vlcPassword", "first"},
		                            {"vlcPlayers", json::array({{{"id", kFurtherId},
		                                                         {"host", "127.0.0.1"},
		                                                         {"port", vlc.portText()},
		                                                         {"password", kPassword}}})}}}});
	}

	// The state message of the key's player: a further player's names it.
	std::string connectedMessage(const std::string& inContext) const
	{
		// Parsed and dumped again for both kinds of player. nlohmann::json keeps object keys
		// sorted, so the added player field lands in a fixed place and the frames can be compared
		// as text.
		json frame = json::parse(stateMessage(inContext, kConnected));
		if (further())
			frame["payload"]["player"] = kFurtherId;
		return frame.dump();
	}

	// Stands in for the first player's VLC when the keys belong to the further player; in the
	// other run no settings point to it.
	FakeVlcServer first;
};
}

// Bool() yields false and then true, so each TEST_P body runs once per kind of player, with a
// readable name in place of an index.
INSTANTIATE_TEST_SUITE_P(VlcStreamDeckPluginFirstAndFurther, VlcStreamDeckPluginEveryPlayer, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& inInfo) {
	                         return inInfo.param ? "FurtherPlayer" : "FirstPlayer";
                         });

// A command that moves the player (the play state or the item) is followed by a status request:
// VLC answers the command with the status from before it acted, and here it has moved by the
// time of the next request.
TEST_P(VlcStreamDeckPluginEveryPlayer, EachKeySendsItsCommandToVlc)
{
	struct Case
	{
		const char* action;
		json payload;
		// Just the command. The loop adds the status requests that come before or after it.
		const char* target;
		bool moves;
	};
	// The pressMode rows show that exactly "play" and "pause" select a forced command; "PLAY" and
	// the number 1 fall back to the toggle. For the play/pause key the number 1 as state sends
	// pl_pause, while a missing state, the text "1" and true all send pl_play.
	const Case cases[] = {
		{kPlay, json::object(), "/requests/status.json?command=pl_pause", true},
		{kPause, json::object(), "/requests/status.json?command=pl_pause", true},
		{kPlay, {{"settings", {{"pressMode", "toggle"}}}}, "/requests/status.json?command=pl_pause", true},
		{kPlay, {{"settings", {{"pressMode", "play"}}}}, "/requests/status.json?command=pl_forceresume", true},
		{kPlay, {{"settings", {{"pressMode", "pause"}}}}, "/requests/status.json?command=pl_forcepause", true},
		{kPause, {{"settings", {{"pressMode", "pause"}}}}, "/requests/status.json?command=pl_forcepause", true},
		{kPause, {{"settings", {{"pressMode", "play"}}}}, "/requests/status.json?command=pl_forceresume", true},
		{kPause, {{"settings", {{"pressMode", "PLAY"}}}}, "/requests/status.json?command=pl_pause", true},
		{kPause, {{"settings", {{"pressMode", 1}}}}, "/requests/status.json?command=pl_pause", true},
		{kPlayPause, {{"state", 0}}, "/requests/status.json?command=pl_play", true},
		{kPlayPause, json::object(), "/requests/status.json?command=pl_play", true},
		{kPlayPause, {{"state", "1"}}, "/requests/status.json?command=pl_play", true},
		{kPlayPause, {{"state", true}}, "/requests/status.json?command=pl_play", true},
		{kPlayPause, {{"state", 1}}, "/requests/status.json?command=pl_pause", true},
		// These two move VLC to another item: the status is read first (VlcConnectionManager::sendNext).
		{kNext, json::object(), "/requests/browse.json?command=pl_next", true},
		{kPrevious, json::object(), "/requests/browse.json?command=pl_previous", true},
		{kVolumeUp, json::object(), "/requests/status.json?command=volume&val=+10", false},
		{kVolumeDown, json::object(), "/requests/status.json?command=volume&val=-10", false},
	};
	// The visible key receives the state messages, while the presses come from a context that
	// never appeared. A press therefore needs no recorded key to reach VLC.
	appearKey(kNext, "visible");
	connectPlayer();
	ASSERT_TRUE(deck.settle());

	int item = FakeVlcServer::sampleStatus()["currentplid"];
	for (const Case& c : cases)
	{
		if (c.moves)
		{
			// Two documents serve both kinds of moving command. For pl_pause the first answers the
			// command itself; for pl_next it answers the status read before the command. The
			// follow-up then sees item + 1, so one follow-up is enough. Raising item makes the
			// next moving case start where this one ended.
			vlc.setNextDocuments({status({{"currentplid", item}}), status({{"currentplid", item + 1}})});
			++item;
		}
		const std::size_t frames = deck.mark();
		const std::size_t requests = vlcMark();
		pressKey(c.action, "pressed", c.payload);
		std::vector<std::string> expectedFrames{logLine(std::string("key pressed: ") + c.action),
		                                        connectedMessage("visible")};
		std::vector<std::string> expectedTargets{c.target};
		// The status read before pl_next or pl_previous adds a request but no frame: the expected
		// frames stay the same as for other moving commands.
		if (expectedTargets[0].rfind("/requests/browse.json", 0) == 0)
			expectedTargets.insert(expectedTargets.begin(), "/requests/status.json");
		if (c.moves)
		{
			// The follow-up's answer goes to the visible keys as well, so a moving command brings
			// two state messages and a volume command one.
			expectedFrames.push_back(connectedMessage("visible"));
			expectedTargets.push_back("/requests/status.json");
		}
		// The frames are read before the targets because the deck waits here for the press and its
		// follow-up, which makes the target list complete.
		EXPECT_EQ(deck.framesSince(frames), expectedFrames) << c.action << " " << c.payload;
		EXPECT_EQ(vlcTargetsSince(requests), expectedTargets) << c.action << " " << c.payload;
	}
}

// Only play: a stopped VLC is started (a resume would leave it stopped).
TEST_F(VlcStreamDeckPluginTest, OnlyPlayStartsAStoppedVlc)
{
	deck.appear(kPlay, "play");
	// The plugin has to know that VLC is stopped before the press. The status request that the
	// settings start brings it this document; with a playing VLC the same press sends
	// pl_forceresume, as the table above shows.
	vlc.setStatusDocument(status({{"state", "stopped"}}));
	connectVlc();
	ASSERT_TRUE(deck.settle());
	// The first document answers the command with the old state, the second answers the follow-up.
	// The state has changed by then, so no second follow-up is expected.
	vlc.setNextDocuments({status({{"state", "stopped"}}), status({{"state", "playing"}})});
	const std::size_t requests = vlcMark();
	deck.press(kPlay, "play", {{"settings", {{"pressMode", "play"}}}});
	ASSERT_TRUE(deck.settle());
	EXPECT_EQ(vlcTargetsSince(requests),
	          (std::vector<std::string>{"/requests/status.json?command=pl_play", "/requests/status.json"}));
}

// VLC that has not moved by the first status request is asked once more, and no more.
TEST_F(VlcStreamDeckPluginTest, APressThatVlcHasNotActedOnYetIsFollowedTwice)
{
	deck.appear(kTitle, "title");
	connectVlc();
	ASSERT_TRUE(deck.settle());
	struct Case
	{
		std::vector<json> answers;  // the status read before the command, then the follow-ups' answers
		std::vector<std::string> targets;
		std::string title;          // what the title key shows in the end
	};
	const json before = status(json::object());
	// Both the item and the title differ from the document before: the item tells the plugin that
	// VLC has moved, and the title makes the result visible on the key.
	const json after = status({{"currentplid", 5}, {"information", {{"category", {{"meta", {{"title", "Second"}}}}}}}});
	const std::string next = "/requests/browse.json?command=pl_next";
	const std::string asked = "/requests/status.json";
	// In the second row the read before the command and the first follow-up show the same item, so
	// VLC is asked again and answers "Second". In the third row the second follow-up still shows
	// the old item; the plugin stops there, and the title stays "Sample Title".
	const Case cases[] = {
		{{before, after}, {asked, next, asked}, "Second"},
		{{before, before, after}, {asked, next, asked, asked}, "Second"},
		{{before, before, before}, {asked, next, asked, asked}, "Sample Title"},
	};
	for (const Case& c : cases)
	{
		vlc.setNextDocuments(c.answers);
		const std::size_t requests = vlcMark();
		const std::size_t frames = deck.mark();
		deck.press(kNext, "next");
		const std::vector<std::string> shown = deck.framesSince(frames);
		EXPECT_EQ(vlcTargetsSince(requests), c.targets) << c.title;
		EXPECT_NE(std::find(shown.begin(), shown.end(), setTitle("title", c.title)), shown.end())
		    << c.title << "\n" << ::testing::PrintToString(shown);
		// Brings VLC and the plugin back to the first item, so that each case starts from the same
		// known status.
		vlc.setStatusDocument(before);
		tick();
	}
}

TEST_F(VlcStreamDeckPluginTest, KeysWithoutACommandOnlyLogThePress)
{
	// The title action is known but has no command. The others are an unknown name and near misses
	// in case, a trailing space and an empty text: an action has to match as a whole.
	const char* const actions[] = {kTitle, "com.brisko.vlc.unknown", "com.brisko.vlc.Next", "com.brisko.vlc.next ",
	                               ""};
	deck.appear(kNext, "visible");
	connectVlc();
	ASSERT_TRUE(deck.settle());

	for (const char* action : actions)
	{
		const std::size_t frames = deck.mark();
		const std::size_t requests = vlcMark();
		deck.press(action, "pressed");
		EXPECT_EQ(deck.framesSince(frames), std::vector<std::string>{logLine(std::string("key pressed: ") + action)})
		    << action;
		EXPECT_EQ(vlcMark(), requests) << action;
	}
}

TEST_F(VlcStreamDeckPluginTest, AFailedPressIsLoggedUnderItsLabel)
{
	struct Case
	{
		const char* action;
		const char* label;
	};
	const Case cases[] = {
		{kPlay, "play"},       {kPause, "pause"},         {kPlayPause, "play/pause"},   {kNext, "next"},
		{kPrevious, "previous"}, {kVolumeUp, "volume up"}, {kVolumeDown, "volume down"},
	};
	deck.appear(kNext, "visible");
	connectVlc();
	ASSERT_TRUE(deck.settle());
	vlc.setMode(FakeVlcServer::Mode::Unauthorized);

	for (const Case& c : cases)
	{
		const std::size_t frames = deck.mark();
		deck.press(c.action, "pressed");
		// The exact list fixes the order: log, message to the visible key, alert on the pressed
		// one. It also shows that a refused press leaves the key's image alone; the offline image
		// comes with a refused poll, as in PollingPausesAfterFiveFailuresUntilASuccess.
		EXPECT_EQ(deck.framesSince(frames),
		          (std::vector<std::string>{logLine(std::string("key pressed: ") + c.action),
		                                    logLine(std::string(c.label) + " failed: " + kAuthFailed),
		                                    stateMessage("visible", kAuthFailed), showAlert("pressed")}))
		    << c.action;
	}
}

TEST_F(VlcStreamDeckPluginTest, EveryResponseReachesEveryVisibleKeyInContextOrder)
{
	// The keys appear in an order that is not their context order, so sending in order of
	// appearance would fail the comparison.
	deck.appear(kPlay, "zeta");
	deck.appear(kTitle, "alpha");
	deck.appear(kNext, "mid");
	connectVlc();
	ASSERT_TRUE(deck.settle());

	std::size_t frames = deck.mark();
	deck.press(kVolumeUp, "mid");
	// The frames come in groups: states for play keys, titles for title keys, then the state
	// message for each visible key. Context order holds within a group, which is why zeta's state
	// comes before alpha's title.
	EXPECT_EQ(deck.framesSince(frames),
	          (std::vector<std::string>{logLine("key pressed: com.brisko.vlc.volumeup"), setState("zeta", 1),
	                                    setTitle("alpha", "Sample Title"), stateMessage("alpha", kConnected),
	                                    stateMessage("mid", kConnected), stateMessage("zeta", kConnected)}));

	vlc.setMode(FakeVlcServer::Mode::Forbidden);
	frames = deck.mark();
	deck.press(kVolumeUp, "mid");
	const std::string unknown = "Received Unknown Error from Server.";
	// After a failure no state or title is sent. Each visible key gets the short text, the status
	// code goes to the log alone, and the alert goes to the pressed key, last.
	EXPECT_EQ(deck.framesSince(frames),
	          (std::vector<std::string>{logLine("key pressed: com.brisko.vlc.volumeup"),
	                                    logLine("volume up failed: Received Unknown Error from Server: 403"),
	                                    stateMessage("alpha", unknown), stateMessage("mid", unknown),
	                                    stateMessage("zeta", unknown), showAlert("mid")}));
}

TEST_F(VlcStreamDeckPluginTest, PlayKeysShowWhetherVlcPlaysAndTitleKeysTheSong)
{
	// Play and play/pause keys alike: state 1 while VLC plays.
	struct Case
	{
		json changes;
		int state;
		const char* title;
	};
	// State 1 needs the exact text "playing"; "Playing" or a missing state gives 0. The rows that
	// change just the texts keep the sample's playing state. From "Live.Take.2.flac" the last
	// extension alone is cut, leaving "Live.Take.2", and with no text left to show the title is
	// empty.
	const Case cases[] = {
		{{{"state", "playing"}}, 1, "Sample Title"},
		{{{"state", "paused"}}, 0, "Sample Title"},
		{{{"state", "stopped"}}, 0, "Sample Title"},
		{{{"state", "Playing"}}, 0, "Sample Title"},
		{{{"state", nullptr}}, 0, "Sample Title"},
		{{{"information", {{"category", {{"meta", {{"title", "Ünïcode – ♪"}}}}}}}}, 1, "Ünïcode – ♪"},
		// The title key shows the stream's now playing, else the title, else the file name
		// without its extension.
		{{{"information", {{"category", {{"meta", {{"now_playing", "Song on Air"}, {"title", "Radio One"}}}}}}}},
		 1,
		 "Song on Air"},
		{{{"information", {{"category", {{"meta", {{"title", nullptr}}}}}}}}, 1, "sample"},
		{{{"information", {{"category", {{"meta", {{"title", nullptr}, {"filename", "Live.Take.2.flac"}}}}}}}},
		 1,
		 "Live.Take.2"},
		{{{"information", {{"category", {{"meta", {{"title", nullptr}, {"filename", nullptr}}}}}}}}, 1, ""},
	};
	// Two keys of each kind, appearing out of order, show that play and play/pause keys share one
	// group ordered by context.
	deck.appear(kTitle, "t2");
	deck.appear(kPlayPause, "p2");
	deck.appear(kTitle, "t1");
	deck.appear(kPlay, "p1");
	connectVlc();
	ASSERT_TRUE(deck.settle());

	for (const Case& c : cases)
	{
		vlc.setStatusDocument(status(c.changes));
		// Sent on every success, also when nothing changed since the last one.
		for (int repeat = 0; repeat < 2; ++repeat)
			EXPECT_EQ(tick(), (std::vector<std::string>{setState("p1", c.state), setState("p2", c.state),
			                                            setTitle("t1", c.title), setTitle("t2", c.title),
			                                            stateMessage("p1", kConnected),
			                                            stateMessage("p2", kConnected),
			                                            stateMessage("t1", kConnected),
			                                            stateMessage("t2", kConnected)}))
			    << c.changes;
	}
}

TEST_F(VlcStreamDeckPluginTest, AFailureLeavesTheKeysAsTheyWere)
{
	deck.appear(kPlay, "p");
	deck.appear(kTitle, "t");
	connectVlc();
	ASSERT_TRUE(deck.settle());

	vlc.setMode(FakeVlcServer::Mode::CloseAtOnce);
	const std::vector<std::string> frames = tick();
	// One log line and two messages: a state or title frame would change what the keys show and
	// raise the count. The size is asserted first because the frames are then read by index.
	ASSERT_EQ(frames.size(), 3u);
	const std::string logged = json::parse(frames[0])["payload"]["message"];
	// Compared by its beginning because the text after the prefix describes the connection error
	// in detail and may differ between systems.
	EXPECT_EQ(logged.rfind("update status failed: Error connecting to VLC Server: ", 0), 0u) << logged;
	EXPECT_EQ(frames[1], stateMessage("p", "Error connecting to VLC Server."));
	EXPECT_EQ(frames[2], stateMessage("t", "Error connecting to VLC Server."));
}

TEST_F(VlcStreamDeckPluginTest, AnOpenedPropertyInspectorGetsTheLastStateMessageAtOnce)
{
	const auto openInspector = [&](const std::string& inContext) {
		const std::size_t frames = deck.mark();
		connected.host.sendText(json{{"event", "propertyInspectorDidAppear"}, {"action", kNext},
		                             {"context", inContext}, {"device", "DEVICE-1"}}.dump());
		return deck.framesSince(frames);
	};
	// Nothing to tell before the first response.
	EXPECT_EQ(openInspector("n"), std::vector<std::string>{});

	deck.appear(kNext, "n");
	connectVlc();
	ASSERT_TRUE(deck.settle());
	EXPECT_EQ(openInspector("n"), std::vector<std::string>{stateMessage("n", kConnected)});

	vlc.setMode(FakeVlcServer::Mode::Unauthorized);
	// The press fails, and its message replaces the remembered one, so the inspector opened next
	// shows the failure instead of the earlier success.
	deck.press(kNext, "n");
	ASSERT_TRUE(deck.settle());
	EXPECT_EQ(openInspector("n"), std::vector<std::string>{stateMessage("n", kAuthFailed)});
	// Closing the inspector changes nothing.
	connected.host.sendText(json{{"event", "propertyInspectorDidDisappear"}, {"action", kNext}, {"context", "n"}}.dump());
	EXPECT_EQ(openInspector("n"), std::vector<std::string>{stateMessage("n", kAuthFailed)});
}

TEST_F(VlcStreamDeckPluginTest, KeysAreRecordedFromAppearToDisappear)
{
	connectVlc();
	deck.appear(kNext, "v");
	deck.appear(kPlay, "c");
	// A second appearance of the same context adds nothing: the tick below sends c one state and
	// one message. The disappearance of an unknown context is harmless too.
	deck.appear(kPlay, "c");
	deck.disappear(kPlay, "unknown");
	ASSERT_TRUE(deck.settle());
	EXPECT_EQ(tick(), (std::vector<std::string>{setState("c", 1), stateMessage("c", kConnected),
	                                            stateMessage("v", kConnected)}));

	// One context recorded under two actions is in both sets until each is forgotten.
	deck.appear(kTitle, "c");
	ASSERT_TRUE(deck.settle());
	EXPECT_EQ(tick(), (std::vector<std::string>{setState("c", 1), setTitle("c", "Sample Title"),
	                                            stateMessage("c", kConnected), stateMessage("v", kConnected)}));

	deck.disappear(kTitle, "c");
	ASSERT_TRUE(deck.settle());
	// The visible contexts hold c once, whatever its actions, so the first disappearance ends its
	// state messages. The play keys still hold c, and it keeps receiving its state until it
	// disappears as a play key as well.
	EXPECT_EQ(tick(), (std::vector<std::string>{setState("c", 1), stateMessage("v", kConnected)}));

	deck.disappear(kPlay, "c");
	ASSERT_TRUE(deck.settle());
	EXPECT_EQ(tick(), (std::vector<std::string>{stateMessage("v", kConnected)}));

	// With no key visible a tick asks VLC for nothing, password or not.
	deck.disappear(kNext, "v");
	ASSERT_TRUE(deck.settle());
	const std::size_t requests = vlcMark();
	EXPECT_EQ(tick(), std::vector<std::string>{});
	EXPECT_EQ(vlcMark(), requests);
}

// The application may leave the device out of a willAppear (OpenDeck does for some
// profiles); such a key asks for the settings as every other does, for no device.
TEST_F(VlcStreamDeckPluginTest, AKeyThatAppearsWithoutADeviceAsksForTheSettingsToo)
{
	const std::size_t frames = deck.mark();
	connected.host.sendText(keyEvent("willAppear", kNext, "k", ""));
	EXPECT_EQ(deck.framesSince(frames), (std::vector<std::string>{logLine("will appear for action: com.brisko.vlc.next"),
	                                                         getGlobalSettings(kPluginUUID, "")}));
}

TEST_F(VlcStreamDeckPluginTest, KeysAskForTheSettingsUntilAPasswordIsKnown)
{
	std::size_t frames = deck.mark();
	deck.appear(kPlay, "a", "DEVICE-A");
	deck.appear(kNext, "b", "DEVICE-B");
	EXPECT_EQ(deck.framesSince(frames),
	          (std::vector<std::string>{logLine("will appear for action: com.brisko.vlc.play"),
	                                    getGlobalSettings(kPluginUUID, "DEVICE-A"),
	                                    logLine("will appear for action: com.brisko.vlc.next"),
	                                    getGlobalSettings(kPluginUUID, "DEVICE-B")}));

	// Settings without a password leave the plugin asking.
	deck.sendSettingsPayload({{"settings", {{"vlcHost", "127.0.0.1"}, {"vlcPort", vlc.portText()}}}});
	// Host and port alone do not count as complete settings: the next key still asks, for its own
	// device.
	ASSERT_TRUE(deck.settle());
	frames = deck.mark();
	deck.appear(kPause, "c", "DEVICE-C");
	EXPECT_EQ(deck.framesSince(frames), (std::vector<std::string>{logLine("will appear for action: com.brisko.vlc.pause"),
	                                                         getGlobalSettings(kPluginUUID, "DEVICE-C")}));

	frames = deck.mark();
	connectVlc();
	// One status request answers for all three waiting keys. Key a alone gets a state, since
	// neither the next key nor the pause key shows whether VLC plays.
	EXPECT_EQ(deck.framesSince(frames),
	          (std::vector<std::string>{logLine("received global settings"), setState("a", 1),
	                                    stateMessage("a", kConnected), stateMessage("b", kConnected),
	                                    stateMessage("c", kConnected)}));
	frames = deck.mark();
	deck.appear(kTitle, "e", "DEVICE-E");
	// With a password known, a new key sends no settings request. Its title is not sent on
	// appearing either; it comes with a later response.
	EXPECT_EQ(deck.framesSince(frames), std::vector<std::string>{logLine("will appear for action: com.brisko.vlc.title")});
}

TEST_F(VlcStreamDeckPluginTest, ThePasswordGoesToVlcAndNowhereElse)
{
	deck.appear(kNext, "k");
	const std::size_t frames = deck.mark();
	connectVlc();
	// A successful press, a refused press and a refused poll together cover the frames of success
	// and failure, log lines included.
	deck.press(kNext, "k");
	vlc.setMode(FakeVlcServer::Mode::Unauthorized);
	deck.press(kNext, "k");
	tick();
	for (const std::string& frame : deck.framesSince(frames))
		EXPECT_EQ(frame.find(kPassword), std::string::npos) << frame;
	ASSERT_GE(vlc.requestCount(), 1u);
	// Basic authentication carries the credentials in Base64, so the request is searched for the
	// header and not for the password's plain text.
	EXPECT_NE(vlc.requests()[0].find("Authorization: Basic "), std::string::npos);
}

TEST_F(VlcStreamDeckPluginTest, SettingsAreAppliedWithOneStatusRequest)
{
	// Settings with a password while no key is visible: one request, and nothing to show.
	std::size_t frames = deck.mark();
	std::size_t requests = vlcMark();
	connectVlc();
	EXPECT_EQ(deck.framesSince(frames), std::vector<std::string>{logLine("received global settings")});
	EXPECT_EQ(vlcTargetsSince(requests), std::vector<std::string>{"/requests/status.json"});

	// A payload without "settings" empties host, port and password: no request.
	deck.appear(kNext, "k");
	ASSERT_TRUE(deck.settle());
	frames = deck.mark();
	requests = vlcMark();
	deck.sendSettingsPayload(json::object());
	EXPECT_EQ(deck.framesSince(frames), std::vector<std::string>{logLine("received global settings")});
	EXPECT_EQ(vlcMark(), requests);

	// A port given as a number counts as missing; the refresh still runs with the password.
	frames = deck.mark();
	deck.sendSettingsPayload({{"settings", {{"vlcHost", "127.0.0.1"}, {"vlcPort", vlc.port()}, {"vlcPassword", kPassword}}}});
	const std::vector<std::string> sent = deck.framesSince(frames);
	ASSERT_EQ(sent.size(), 3u);
	EXPECT_EQ(sent[0], logLine("received global settings"));
	EXPECT_NE(sent[1].find("update status failed: Error connecting to VLC Server: "), std::string::npos) << sent[1];
	EXPECT_EQ(sent[2], stateMessage("k", "Error connecting to VLC Server."));
	// The mark dates from before the empty payload, so this covers both: the empty settings asked
	// for nothing, and the refresh without a usable port failed before reaching the fake VLC.
	EXPECT_EQ(vlcMark(), requests);
}

TEST_F(VlcStreamDeckPluginTest, PollingPausesAfterFiveFailuresUntilASuccess)
{
	deck.appear(kNext, "k");
	connectVlc();
	ASSERT_TRUE(deck.settle());
	vlc.setMode(FakeVlcServer::Mode::Unauthorized);

	// Each of the five failing polls still sends its request; the pause begins with the sixth
	// tick, which sends neither a request nor a frame.
	for (int poll = 1; poll <= 5; ++poll)
	{
		const std::size_t requests = vlcMark();
		std::vector<std::string> expected{logLine(std::string("update status failed: ") + kAuthFailed),
		                                  stateMessage("k", kAuthFailed)};
		// A refused password shows on the keys at once.
		if (poll == 1)
			expected.insert(expected.begin(), setImage("k", offline.forAction(kNext)));
		EXPECT_EQ(tick(), expected) << "poll " << poll;
		EXPECT_EQ(vlcMark(), requests + 1) << "poll " << poll;
	}
	std::size_t requests = vlcMark();
	EXPECT_EQ(tick(), std::vector<std::string>{});
	EXPECT_EQ(vlcMark(), requests);

	// A failed press reaches VLC but neither counts nor resumes.
	deck.press(kNext, "k");
	ASSERT_TRUE(deck.settle());
	// One request and not two: the next key reads the status first, and the refusal of that read
	// ends the press before its command.
	EXPECT_EQ(vlcMark(), requests + 1);
	requests = vlcMark();
	EXPECT_EQ(tick(), std::vector<std::string>{});
	EXPECT_EQ(vlcMark(), requests);

	// A successful press does, and gives the key its own image back.
	vlc.setMode(FakeVlcServer::Mode::Status);
	const std::size_t frames = deck.mark();
	// Volume up does not move the player, so a single answer comes back and no follow-up adds
	// frames to the list.
	deck.press(kVolumeUp, "k");
	EXPECT_EQ(deck.framesSince(frames), (std::vector<std::string>{logLine("key pressed: com.brisko.vlc.volumeup"),
	                                                              setImage("k", ""), stateMessage("k", kConnected)}));
	requests = vlcMark();
	EXPECT_EQ(tick(), std::vector<std::string>{stateMessage("k", kConnected)});
	EXPECT_EQ(vlcMark(), requests + 1);
}

TEST_F(VlcStreamDeckPluginTest, FailedRefreshesNeverCountPollingBackOn)
{
	// 256 failures in a row would bring an 8-bit count that wraps back to 0.
	deck.appear(kNext, "k");
	connectVlc();
	ASSERT_TRUE(deck.settle());
	vlc.setMode(FakeVlcServer::Mode::Unauthorized);
	// Called directly because ticks stop asking after the fifth failure and could not bring the
	// count this far.
	for (int failure = 0; failure < 256; ++failure)
		plugin->updateVlcStatus();
	ASSERT_TRUE(deck.settle());

	const std::size_t requests = vlcMark();
	EXPECT_EQ(tick(), std::vector<std::string>{});
	EXPECT_EQ(vlcMark(), requests);
}

TEST_F(VlcStreamDeckPluginTest, AHostGivenAsAUrlReachesVlcAtItsHostAndPort)
{
	deck.appear(kNext, "k");
	ASSERT_TRUE(deck.settle());
	const std::size_t frames = deck.mark();
	// The port inside the URL wins over the separate port setting "1", and the trailing slash does
	// no harm. If the separate port were used, a failure would be logged in place of the connected
	// message.
	deck.sendSettings("http://127.0.0.1:" + vlc.portText() + "/", "1", kPassword);
	EXPECT_EQ(deck.framesSince(frames),
	          (std::vector<std::string>{logLine("received global settings"), stateMessage("k", kConnected)}));
}

TEST_F(VlcStreamDeckPluginTest, VolumeUpNeverGoesAboveVlcsMaximum)
{
	struct Case
	{
		int lastVolume;
		const char* target;
	};
	// The step is 10 and the maximum 512. From 502 the step lands exactly on 512 and is sent as
	// +10; from 503 it would give 513, so the absolute value 512 is sent. A volume already above
	// the maximum, such as 5000, is set to 512 too.
	const Case cases[] = {
		{256, "/requests/status.json?command=volume&val=+10"},
		{502, "/requests/status.json?command=volume&val=+10"},
		{503, "/requests/status.json?command=volume&val=512"},
		{512, "/requests/status.json?command=volume&val=512"},
		{5000, "/requests/status.json?command=volume&val=512"},
	};
	deck.appear(kVolumeUp, "k");
	connectVlc();
	ASSERT_TRUE(deck.settle());

	for (const Case& c : cases)
	{
		vlc.setStatusDocument(status({{"volume", c.lastVolume}}));
		// The press works from the volume of the last status the plugin received and reads none of
		// its own, so this tick has to bring the new volume first.
		tick();
		const std::size_t requests = vlcMark();
		deck.press(kVolumeUp, "k");
		ASSERT_TRUE(deck.settle());
		EXPECT_EQ(vlcTargetsSince(requests), std::vector<std::string>{c.target}) << c.lastVolume;
	}
}

TEST_F(VlcStreamDeckPluginTest, AnErrorReportWithoutTextsGivesEmptyTexts)
{
	deck.appear(kNext, "k");
	ASSERT_TRUE(deck.settle());
	const std::size_t frames = deck.mark();
	// The report carries nothing but the error flag. The missing texts become empty ones, and both
	// the log line and the state message are still sent.
	plugin->processVlcResponse("play", false, json{{"error", true}});
	EXPECT_EQ(deck.framesSince(frames), (std::vector<std::string>{logLine("play failed: "), stateMessage("k", "")}));
}

TEST_F(VlcStreamDeckPluginTest, EventsAreHandledWhileAPollWaitsForVlc)
{
	deck.appear(kNext, "k");
	connectVlc();
	ASSERT_TRUE(deck.settle());
	vlc.setMode(FakeVlcServer::Mode::NeverAnswer);

	const std::size_t requests = vlcMark();
	// Written by the poll thread and read by the test's thread, hence atomic.
	std::atomic<bool> pollEnded{false};
	// The tick hands the poll to the player's queue; the poll has ended once the queue is idle.
	std::thread poll([&]() {
		plugin->UpdateTimer();
		plugin->waitForVlcRequests();
		pollEnded = true;
	});
	// The events may start once VLC holds the request; sent earlier, they could be handled before
	// the poll began and would show nothing about waiting.
	ASSERT_TRUE(vlc.waitForRequests(requests + 1));

	// The contexts mutex is free while the poll waits: both events go through at once. The
	// deck waits for the events alone here, not for the poll on the player's queue.
	deck.followRequests(nullptr);
	const std::size_t frames = deck.mark();
	deck.appear(kPlay, "p");
	deck.disappear(kPlay, "p");
	EXPECT_EQ(deck.framesSince(frames), std::vector<std::string>{logLine("will appear for action: com.brisko.vlc.play")});
	EXPECT_FALSE(pollEnded) << "the poll ended before the events were handled; the test proves nothing";
	// Ends the held request at once, so the join does not have to sit out the client's time limit.
	vlc.hangUp();
	poll.join();
	// From here on the deck waits for the plugin's requests again, as it did before the poll was
	// held.
	deck.followRequests([this]() { plugin->waitForVlcRequests(); });
}

TEST(VlcStreamDeckPluginTimer, TheTimerPollsWhileAKeyIsVisible)
{
	InProcessPlugin harness(10);
	ASSERT_TRUE(harness.connected.registered());
	harness.connectVlc();
	// The request started by the settings has to be finished before the mark, or it would count as
	// a poll made without a visible key.
	ASSERT_TRUE(harness.deck.settle());

	// No key visible: the ticks ask for nothing.
	const std::size_t afterSettings = harness.vlcMark();
	// That nothing happens cannot be waited for, so the timer gets a fixed time in which a wrong
	// poll would show up.
	std::this_thread::sleep_for(100ms);
	EXPECT_EQ(harness.vlcMark(), afterSettings);

	// Events on the event-loop thread race with the polls on the timer thread.
	harness.deck.appear(kPlay, "p");
	harness.deck.appear(kTitle, "t");
	// The extra keys come and go while p and t stay, so the set of visible keys changes under the
	// running polls without ever becoming empty.
	for (int i = 0; i < 10; ++i)
	{
		harness.deck.press(kNext, "p");
		harness.deck.appear(kNext, "n" + std::to_string(i));
		harness.deck.disappear(kNext, "n" + std::to_string(i));
	}
	EXPECT_TRUE(harness.vlc.waitForRequests(afterSettings + 20));
	ASSERT_TRUE(harness.deck.settle());
}

TEST(VlcStreamDeckPluginTimer, BadAnswersPausePollingAndASuccessResumesIt)
{
	InProcessPlugin harness(10);
	ASSERT_TRUE(harness.connected.registered());
	harness.deck.appear(kNext, "k");
	harness.connectVlc();
	ASSERT_TRUE(harness.deck.settle());

	// Answers that are no status document fail like any other; after the fifth failed
	// poll in a row the ticks ask for nothing more.
	const std::size_t from = harness.deck.mark();
	harness.vlc.setMode(FakeVlcServer::Mode::NotJson);
	const auto isFailure = [](const std::string& frame) {
		return loggedText(frame).rfind("update status failed: Received Unknown Error from Server: ", 0) == 0;
	};
	const auto failures = [&]() {
		// The list is fetched anew on each call because the timer thread keeps adding frames.
		// Counting starts at the mark, which leaves out the traffic of the setup.
		const std::vector<std::string> frames = harness.connected.host.frames();
		return std::count_if(frames.begin() + static_cast<std::ptrdiff_t>(from), frames.end(), isFailure);
	};
	const auto deadline = std::chrono::steady_clock::now() + 10s;
	// Ends as soon as the fifth failure is logged. The deadline turns a plugin that stops early
	// into a failed assertion instead of an endless loop.
	while (failures() < 5 && std::chrono::steady_clock::now() < deadline)
		std::this_thread::sleep_for(5ms);
	ASSERT_EQ(failures(), 5);
	const std::size_t requests = harness.vlcMark();
	// Leaves time for further ticks: a sixth failure or another request in this span would mean
	// that polling had not paused.
	std::this_thread::sleep_for(200ms);
	EXPECT_EQ(failures(), 5);
	EXPECT_EQ(harness.vlcMark(), requests);

	// The timer thread lives on: a successful press brings the polls back.
	harness.vlc.setMode(FakeVlcServer::Mode::Status);
	harness.deck.press(kNext, "k");
	EXPECT_TRUE(harness.vlc.waitForRequests(requests + 4));
	ASSERT_TRUE(harness.deck.settle());
}
