#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "ConnectedManager.h"
#include "DeckScript.h"
#include "FakeVlcServer.h"
#include "PluginFrames.h"
#include "ShortWaits.h"
#include "host/ESDUtilities.h"
#include "plugin/VlcStreamDeckPlugin.h"

using nlohmann::json;
using namespace PluginFrames;
using namespace std::chrono_literals;

namespace
{
// The deck's appear calls name no device, yet the getGlobalSettings frames expected after them
// carry this one, so it must equal the device DeckScript uses.
const char* const kDialDevice = "DEVICE-1";

// The dials of a plugin object on a connection manager that talks to a StreamDeckHost, with
// a FakeVlcServer in VLC's place that has a password: each change of the settings asks VLC
// for its status, and the deck script waits for the plugin's requests. The follow-up polls'
// pauses pass at once; the other waits for VLC are the plugin's own unless the test gives its own.
class PluginDials
{
public:
	explicit PluginDials(std::optional<int> inPollInterval = std::nullopt,
	                     VlcStreamDeckPlugin::Waits inWaits = ShortWaits::instant())
	    : plugin(std::make_unique<VlcStreamDeckPlugin>(inPollInterval, 7000,
	                                                   OfflineImages::load(ESDUtilities::GetPluginPath()),
	                                                   &std::chrono::steady_clock::now, std::move(inWaits))),
	      connected(plugin.get()), deck(connected.host)
	{
		deck.followRequests([this]() { plugin->waitForVlcRequests(); });
	}

	~PluginDials()
	{
		// The connection ends first, so that no event reaches a plugin being destroyed. The
		// explicit reset then ends the plugin while connected and vlc still exist; left to the
		// members' reverse order, connected would go before it.
		connected.disconnect();
		plugin.reset();
	}

	// VLC's status with the given fields replaced.
	static json status(const json& inChanges)
	{
		// A merge patch replaces the named fields and keeps the rest of the sample, so {"volume":
		// 320} changes the volume alone. A null value would remove its field.
		json document = FakeVlcServer::sampleStatus();
		document.merge_patch(inChanges);
		return document;
	}

	// The plugin gets the settings and asks VLC, which answers with this status.
	void learn(const json& inStatus)
	{
		// The document goes in before the settings, because the settings set off the request that
		// it answers. Nothing here waits for that answer: callers settle before they rely on the
		// status.
		vlc.setStatusDocument(inStatus);
		deck.sendSettings("127.0.0.1", vlc.portText(), "pw");
	}

	// The plugin shows a status, as it does with each answer from VLC.
	void show(const json& inStatus) { plugin->updateVlcStatus(inStatus); }

	// inExtra holds the event's own payload fields, such as ticks, and inSettings the action's
	// settings, such as step. It returns without waiting for the plugin to act.
	void send(const char* inEvent, const std::string& inAction, const std::string& inContext,
	          const json& inExtra = json::object(), const json& inSettings = json::object())
	{
		connected.host.sendText(keyEvent(inEvent, inAction, inContext, kDialDevice, dialPayload(inExtra, inSettings)));
	}

	std::vector<std::string> vlcTargetsSince(std::size_t inMark) const
	{
		// The target is the text between the first two spaces of a request, so "GET
		// /requests/status.json HTTP/1.1" gives "/requests/status.json". The result keeps the
		// order of arrival, and is empty when nothing came after the mark.
		std::vector<std::string> targets;
		const std::vector<std::string> requests = vlc.requests();
		for (std::size_t i = inMark; i < requests.size(); ++i)
		{
			const std::size_t begin = requests[i].find(' ') + 1;
			targets.push_back(requests[i].substr(begin, requests[i].find(' ', begin) - begin));
		}
		return targets;
	}

	FakeVlcServer vlc;
	// Members are built in the order declared here, whatever the initialiser list says: connected
	// takes the plugin's pointer and deck takes connected's host, so each must follow the one it
	// uses.
	std::unique_ptr<VlcStreamDeckPlugin> plugin;
	ConnectedManager connected;
	DeckScript deck;
};

// A signed value is a change from VLC's current volume, an unsigned one sets it: "+13" raises by
// 13, "512" goes to 200 %. VLC counts 256 as 100 %. The text goes in as given, so the plus sign
// must arrive unescaped to match.
std::string volumeTo(const std::string& inValue)
{
	return "/requests/status.json?command=volume&val=" + inValue;
}

// Works like the volume: "+5" and "-5" move by seconds from where VLC is, and "0" goes to the
// start.
std::string seekBy(const std::string& inValue)
{
	return "/requests/status.json?command=seek&val=" + inValue;
}

// What the strips show: the bar, and the value (the seek strip's time text at a font size).
json volumeStrip(int inBar, const char* inValue)
{
	// The bar runs from 0 to 100 over 0 to 200 %, so it stands at half the percentage shown:
	// volume 300 is 117 % and 300 / 512 gives bar 59. The doubled braces make the inner value an
	// object; with single ones it would become an array.
	return {{"indicator", {{"value", inBar}}}, {"title", "Volume"}, {"value", inValue}};
}

// The bar is the share of the length played, as 7 s of 20 s gives 35. The font size is part of the
// frame, so a right text at another size fails the comparison.
json seekStrip(int inBar, const char* inTime, int inFontSize)
{
	return {{"indicator", {{"value", inBar}}},
	        {"title", "Position"},
	        {"value", {{"value", inTime}, {"font", {{"size", inFontSize}}}}}};
}

const std::string kPauseTarget = "/requests/status.json?command=pl_pause";
}

TEST(VlcStreamDeckPluginDials, EachDialEventSendsItsRequest)
{
	struct Case
	{
		const char* what;
		int volume;  // what VLC reports before the event
		const char* event;
		const char* action;
		json extra;
		json settings;
		// Compared as a whole, so an empty list demands that the event makes no request at all.
		std::vector<std::string> targets;
	};
	// Steps are percentages of 256, rounded: 5 % is 12.8, sent as +13, and two ticks of 10 % are
	// 51.2, sent as -51. A step that would leave the range becomes an absolute value: 500 + 13
	// passes 512, so 512 goes out, and 10 - 13 falls below 0, so 0 does. Seeking does the same at
	// the start: 7 s less 30 s gives 0, while 7 s less 5 s stays relative.
	const Case cases[] = {
		{"a tick up: 5 %", 256, "dialRotate", kVolumeDial, {{"ticks", 1}, {"pressed", false}}, {}, {volumeTo("+13")}},
		{"held while turned: the same", 256, "dialRotate", kVolumeDial, {{"ticks", 1}, {"pressed", true}}, {}, {volumeTo("+13")}},
		{"two ticks down of 10 %", 256, "dialRotate", kVolumeDial, {{"ticks", -2}}, {{"step", "10"}}, {volumeTo("-51")}},
		{"a step setting that is no step: 5 %", 256, "dialRotate", kVolumeDial, {{"ticks", 1}}, {{"step", "0"}}, {volumeTo("+13")}},
		{"past 200 %: 200 %", 500, "dialRotate", kVolumeDial, {{"ticks", 1}}, {}, {volumeTo("512")}},
		{"a burst far past 200 %: 200 %", 0, "dialRotate", kVolumeDial, {{"ticks", 40}}, {{"step", 100}}, {volumeTo("512")}},
		{"below 0: 0", 10, "dialRotate", kVolumeDial, {{"ticks", -1}}, {}, {volumeTo("0")}},
		{"no ticks: nothing", 256, "dialRotate", kVolumeDial, {{"ticks", 0}}, {}, {}},
		{"ticks that are no number: nothing", 256, "dialRotate", kVolumeDial, {{"ticks", "1"}}, {}, {}},
		{"a press mutes", 320, "dialDown", kVolumeDial, {}, {}, {volumeTo("0")}},
		{"a tap on the strip mutes", 320, "touchTap", kVolumeDial, {{"tapPos", {40, 50}}, {"hold", false}}, {}, {volumeTo("0")}},
		{"a long touch mutes too", 320, "touchTap", kVolumeDial, {{"tapPos", {40, 50}}, {"hold", true}}, {}, {volumeTo("0")}},
		{"a release does nothing", 320, "dialUp", kVolumeDial, {}, {}, {}},
		{"a tick forwards: 5 s", 256, "dialRotate", kSeekDial, {{"ticks", 1}, {"pressed", false}}, {}, {seekBy("+5")}},
		{"a tick back", 256, "dialRotate", kSeekDial, {{"ticks", -1}}, {}, {seekBy("-5")}},
		{"three ticks back of 10 s, from 0:07: the start", 256, "dialRotate", kSeekDial, {{"ticks", -3}},
		 {{"seconds", 10}}, {seekBy("0")}},
		{"held while turned, seconds as text", 256, "dialRotate", kSeekDial, {{"ticks", 2}, {"pressed", true}},
		 {{"seconds", "15"}}, {seekBy("+30")}},
		{"a press plays or pauses", 256, "dialDown", kSeekDial, {}, {}, {kPauseTarget}},
		{"a tap on the seek strip does nothing", 256, "touchTap", kSeekDial, {{"tapPos", {1, 2}}, {"hold", false}}, {}, {}},
		{"a dial event of a key action does nothing", 256, "dialRotate", kVolumeUp, {{"ticks", 1}}, {}, {}},
	};
	for (const Case& c : cases)
	{
		PluginDials dials;
		ASSERT_TRUE(dials.connected.registered());
		dials.deck.appear(c.action, "dial");
		// The plugin must know the volume before the event, since both the limits and the choice
		// to mute depend on it.
		dials.learn(PluginDials::status({{"volume", c.volume}}));
		ASSERT_TRUE(dials.deck.settle()) << c.what;

		const std::size_t requests = dials.vlc.requestCount();
		dials.send(c.event, c.action, "dial", c.extra, c.settings);
		ASSERT_TRUE(dials.deck.settle()) << c.what;
		EXPECT_EQ(dials.vlcTargetsSince(requests), c.targets) << c.what;
	}
}

TEST(VlcStreamDeckPluginDials, APressOrATapUnmutesToTheVolumeBeforeTheMute)
{
	const char* const unmuteBy[] = {"dialDown", "touchTap"};
	for (const char* event : unmuteBy)
	{
		PluginDials dials;
		dials.deck.appear(kVolumeDial, "dial");
		dials.learn(PluginDials::status({{"volume", 320}}));
		ASSERT_TRUE(dials.deck.settle());

		const std::size_t requests = dials.vlc.requestCount();
		// The fake doesn't carry out commands, so the document is set to 0 by hand for the answer
		// to the mute to report a muted VLC. The second event then finds volume 0 and restores
		// 320.
		dials.vlc.setStatusDocument(PluginDials::status({{"volume", 0}}));
		dials.send("dialDown", kVolumeDial, "dial");
		ASSERT_TRUE(dials.deck.settle());
		dials.send(event, kVolumeDial, "dial");
		ASSERT_TRUE(dials.deck.settle());
		EXPECT_EQ(dials.vlcTargetsSince(requests), (std::vector<std::string>{volumeTo("0"), volumeTo("320")})) << event;
	}
}

// The mute key and the volume dial share one mute: a mute by either is undone by the other,
// back to the volume before it, and the mute key shows a mute by the dial.
TEST(VlcStreamDeckPluginDials, TheMuteKeyAndTheVolumeDialUndoEachOthersMute)
{
	// Both directions are run because the requests differ: the key asks for the status before its
	// command, while the dial sends its command straight away.
	for (const bool keyFirst : {true, false})
	{
		const char* const what = keyFirst ? "the key mutes, the dial restores" : "the dial mutes, the key restores";
		PluginDials dials;
		dials.deck.appear(kVolumeDial, "dial");
		dials.deck.appear(kMute, "mute");
		dials.learn(PluginDials::status({{"volume", 320}}));
		ASSERT_TRUE(dials.deck.settle()) << what;
		const auto press = [&](bool inKey) {
			if (inKey)
				dials.deck.press(kMute, "mute");
			else
				dials.send("dialDown", kVolumeDial, "dial");
		};

		// VLC answers with these volumes; the key reads the volume before it mutes or restores.
		const auto answer = [&](bool inKey, int inBefore, int inAfter) {
			// The standing document answers the dial's single command. The key makes two requests,
			// so it gets a queue: first the volume before, then the volume after. This must be
			// called before the press, or the press would be answered with the old volume.
			dials.vlc.setStatusDocument(PluginDials::status({{"volume", inAfter}}));
			if (inKey)
				dials.vlc.setNextDocuments(
				    {PluginDials::status({{"volume", inBefore}}), PluginDials::status({{"volume", inAfter}})});
		};

		const std::size_t requests = dials.vlc.requestCount();
		std::size_t from = dials.deck.mark();
		answer(keyFirst, 320, 0);
		press(keyFirst);
		ASSERT_TRUE(dials.deck.settle()) << what;
		EXPECT_TRUE(dials.deck.waitFor(setState("mute", 1), from)) << what;
		EXPECT_TRUE(dials.deck.waitFor(setTitle("mute", "0 %"), from)) << what;

		// A new mark keeps the frames of the mute from satisfying the checks on the restore.
		from = dials.deck.mark();
		answer(!keyFirst, 0, 320);
		press(!keyFirst);
		ASSERT_TRUE(dials.deck.settle()) << what;
		std::vector<std::string> targets{volumeTo("0"), volumeTo("320")};
		// The key's status read comes just before its own command. With the key first the list is
		// read, 0, 320; with the dial first it is 0, read, 320.
		targets.insert(targets.begin() + (keyFirst ? 0 : 1), "/requests/status.json");
		EXPECT_EQ(dials.vlcTargetsSince(requests), targets) << what;
		EXPECT_TRUE(dials.deck.waitFor(setState("mute", 0), from)) << what;
		EXPECT_TRUE(dials.deck.waitFor(setTitle("mute", "125 %"), from)) << what;
	}
}

// VLC's volume may have been raised elsewhere since the plugin last heard of it: the step
// from the old volume would carry VLC past 200 %, and the plugin brings it back.
TEST(VlcStreamDeckPluginDials, AStepThatCarriesVlcPastTheTopIsBroughtBack)
{
	PluginDials dials;
	dials.deck.appear(kVolumeDial, "dial");
	dials.learn(PluginDials::status({{"volume", 256}}));
	ASSERT_TRUE(dials.deck.settle());

	const std::size_t requests = dials.vlc.requestCount();
	// The plugin reckons with 256 + 13 = 269, within range, and so sends a relative step. The
	// answer of 520 is above 512 and calls for the absolute correction. The fake goes on reporting
	// 520 after that, so the exact list of two also shows that the correction isn't repeated.
	dials.vlc.setStatusDocument(PluginDials::status({{"volume", 520}}));
	dials.send("dialRotate", kVolumeDial, "dial", {{"ticks", 1}});
	ASSERT_TRUE(dials.deck.settle());
	EXPECT_EQ(dials.vlcTargetsSince(requests), (std::vector<std::string>{volumeTo("+13"), volumeTo("512")}));
}

// While VLC holds the first request of a turn, the ticks that follow are summed, and go as
// one request once the first has ended.
TEST(VlcStreamDeckPluginDials, TicksThatComeWhileARequestIsUnderWayGoAsOneRequest)
{
	struct Case
	{
		const char* action;
		json settings;
		std::vector<std::string> targets;
	};
	const Case cases[] = {
		{kVolumeDial, json::object(), {volumeTo("+13"), volumeTo("+64")}},
		{kSeekDial, {{"seconds", 10}}, {seekBy("+10"), seekBy("+50")}},
	};
	for (const Case& c : cases)
	{
		PluginDials dials(std::nullopt, ShortWaits::forVlcThatHangs());
		dials.deck.appear(c.action, "dial");
		dials.learn(PluginDials::status({{"volume", 100}}));
		ASSERT_TRUE(dials.deck.settle());

		const std::size_t requests = dials.vlc.requestCount();
		dials.vlc.setNextModes({FakeVlcServer::Mode::NeverAnswer});
		dials.send("dialRotate", c.action, "dial", {{"ticks", 1}}, c.settings);
		ASSERT_TRUE(dials.vlc.waitForRequests(requests + 1));
		std::vector<std::string> burst;
		for (int ticks : {2, -1, 3, 1})
			burst.push_back(keyEvent("dialRotate", c.action, "dial", kDialDevice, dialPayload({{"ticks", ticks}}, c.settings)));
		dials.connected.host.sendTextsTogether(burst);
		// The first request runs into the client's time limit (ShortWaits'), then the sum follows.
		ASSERT_TRUE(dials.deck.settle(15s));
		EXPECT_EQ(dials.vlcTargetsSince(requests), c.targets) << c.action;
	}
}

// The strips show what VLC reported, sent again whole when a value shown has changed.
TEST(VlcStreamDeckPluginDials, TheStripsShowTheStatusWhenAValueShownChanges)
{
	PluginDials dials;
	dials.deck.appear(kVolumeDial, "vol");
	dials.deck.appear(kSeekDial, "seek");
	dials.deck.appear(kNext, "key");
	ASSERT_TRUE(dials.deck.settle());

	struct Step
	{
		const char* what;
		json status;
		std::vector<std::string> feedback;
	};
	// The steps build on each other, each differing from the one before in what it names. Frames
	// are compared in full and in order: the seek strip comes before the volume strip though it
	// appeared later, and the plain key adds none. A length of -1 shows as --:-- with an empty bar
	// and the smaller font.
	const Step steps[] = {
		{"the first status",
		 PluginDials::status({{"volume", 256}, {"time", 7}, {"length", 20}, {"state", "paused"}}),
		 {setFeedback("seek", seekStrip(35, "0:07 / 0:20", 16)),
		  setFeedback("vol", volumeStrip(50, "100 %"))}},
		{"the same again: nothing", PluginDials::status({{"volume", 256}, {"time", 7}, {"length", 20}, {"state", "paused"}}),
		 {}},
		{"another volume", PluginDials::status({{"volume", 300}, {"time", 7}, {"length", 20}, {"state", "paused"}}),
		 {setFeedback("vol", volumeStrip(59, "117 %"))}},
		{"a later time", PluginDials::status({{"volume", 300}, {"time", 8}, {"length", 20}, {"state", "paused"}}),
		 {setFeedback("seek", seekStrip(40, "0:08 / 0:20", 16))}},
		{"nothing loaded", PluginDials::status({{"volume", 300}, {"time", 0}, {"length", -1}, {"state", "stopped"}}),
		 {setFeedback("seek", seekStrip(0, "0:00 / --:--", 11))}},
	};
	for (const Step& step : steps)
	{
		const std::size_t from = dials.deck.mark();
		// The status goes straight into the plugin, with no request to VLC, so the frames don't
		// depend on an answer.
		dials.show(step.status);
		EXPECT_EQ(dials.deck.framesSince(from), step.feedback) << step.what;
	}
}

TEST(VlcStreamDeckPluginDials, ADialThatAppearsGetsItsLayoutAndTheWholeStripAgain)
{
	PluginDials dials;
	// No settings are sent in this test, so the plugin asks for them at each appearance, and that
	// frame belongs to both expected lists.
	std::size_t from = dials.deck.mark();
	dials.deck.appear(kVolumeDial, "vol");
	EXPECT_EQ(dials.deck.framesSince(from),
	          (std::vector<std::string>{logLine("will appear for action: com.brisko.vlc.volumedial"),
	                                    getGlobalSettings("plugin-uuid", kDialDevice), setFeedbackLayout("vol", "$B1")}))
	    << "no status yet: the layout alone";

	dials.show(PluginDials::status({{"volume", 128}}));
	dials.deck.disappear(kVolumeDial, "vol");
	ASSERT_TRUE(dials.deck.settle());
	from = dials.deck.mark();
	// Nobody sees this status, but the plugin must keep it: the dial that returns shows 64, which
	// is 25 % and bar 12.5 rounded to 13, and not the 128 it showed last.
	dials.show(PluginDials::status({{"volume", 64}}));
	EXPECT_EQ(dials.deck.framesSince(from), std::vector<std::string>{}) << "a dial gone shows nothing";

	from = dials.deck.mark();
	dials.deck.appear(kVolumeDial, "vol");
	// The layout has to come before the values that fill it. The values are sent whole, since the
	// strip that appears can't count on what was shown before.
	EXPECT_EQ(dials.deck.framesSince(from),
	          (std::vector<std::string>{
	              logLine("will appear for action: com.brisko.vlc.volumedial"), getGlobalSettings("plugin-uuid", kDialDevice),
	              setFeedbackLayout("vol", "$B1"), setFeedback("vol", volumeStrip(13, "25 %"))}));
}

// A turn whose request the worker drops leaves the dial free: the next turn reaches VLC.
TEST(VlcStreamDeckPluginDials, ADroppedTurnDoesNotHoldUpTheDial)
{
	struct Case
	{
		const char* what;
		int pressesBefore;  // key presses that VLC holds ahead of the turn
	};
	const Case cases[] = {
		{"refused, the queue being full", 5},
		{"dropped, having waited too long", 1},
	};
	// VLC holds each request for ShortWaits' time limit, and what waits behind it longer than
	// the shorter request wait is dropped.
	VlcStreamDeckPlugin::Waits waits = ShortWaits::forVlcThatHangs();
	waits.maxRequestWait = ShortWaits::kMaxRequestWait;
	for (const Case& c : cases)
	{
		PluginDials dials(std::nullopt, waits);
		dials.deck.appear(kSeekDial, "dial");
		dials.learn(FakeVlcServer::sampleStatus());
		ASSERT_TRUE(dials.deck.settle()) << c.what;

		dials.vlc.setMode(FakeVlcServer::Mode::NeverAnswer);
		for (int i = 0; i < c.pressesBefore; ++i)
			dials.deck.press(kNext, "dial");
		dials.send("dialRotate", kSeekDial, "dial", {{"ticks", 1}});
		const std::size_t from = dials.deck.mark();
		ASSERT_TRUE(dials.deck.waitFor(
		    [](const std::string& frame) { return loggedText(frame).rfind("dial turn on dial dropped: ", 0) == 0; }, from))
		    << c.what;
		ASSERT_TRUE(dials.deck.settle(15s)) << c.what;

		dials.vlc.setMode(FakeVlcServer::Mode::Status);
		const std::size_t requests = dials.vlc.requestCount();
		dials.send("dialRotate", kSeekDial, "dial", {{"ticks", -1}});
		ASSERT_TRUE(dials.deck.settle()) << c.what;
		EXPECT_EQ(dials.vlcTargetsSince(requests), std::vector<std::string>{seekBy("-5")}) << c.what;
	}
}

// While VLC cannot be reached the strips show their titles alone, and VLC's status again
// once it answers.
TEST(VlcStreamDeckPluginDials, TheStripsEmptyWhileVlcIsAwayAndFillAgainWhenItAnswers)
{
	PluginDials dials;
	dials.deck.appear(kVolumeDial, "vol");
	dials.deck.appear(kSeekDial, "seek");
	dials.learn(PluginDials::status({{"volume", 256}, {"time", 7}, {"length", 20}, {"state", "paused"}}));
	ASSERT_TRUE(dials.deck.settle());

	std::size_t from = dials.deck.mark();
	dials.vlc.setMode(FakeVlcServer::Mode::CloseAtOnce);
	// Each tick hands the player a poll; the next one comes once it has been answered.
	dials.plugin->UpdateTimer();
	dials.plugin->waitForVlcRequests();
	dials.plugin->UpdateTimer();
	EXPECT_TRUE(dials.deck.waitFor(
	    setFeedback("vol", {{"indicator", {{"value", 0}}}, {"title", "Volume"}, {"value", ""}}), from));
	EXPECT_TRUE(dials.deck.waitFor(setFeedback("seek", seekStrip(0, "", 16)), from));

	from = dials.deck.mark();
	dials.vlc.setMode(FakeVlcServer::Mode::Status);
	dials.plugin->UpdateTimer();
	EXPECT_TRUE(dials.deck.waitFor(setFeedback("vol", volumeStrip(50, "100 %")), from));
	EXPECT_TRUE(dials.deck.waitFor(setFeedback("seek", seekStrip(35, "0:07 / 0:20", 16)), from));
}

// The delay and chapter dials: each case is a few events in turn, after VLC reported a status.
TEST(VlcStreamDeckPluginDials, TheDelayAndChapterDialsSendTheirRequests)
{
	const char* const kDelayDial = "com.brisko.vlc.delaydial";
	const char* const kChapterDial = "com.brisko.vlc.chapterdial";
	struct Event
	{
		const char* event;
		json extra;
	};
	const Event tickUp{"dialRotate", {{"ticks", 1}}};
	const Event twoUp{"dialRotate", {{"ticks", 2}}};
	const Event twoDown{"dialRotate", {{"ticks", -2}}};
	const Event press{"dialDown", json::object()};
	const Event tap{"touchTap", {{"tapPos", {10, 10}}, {"hold", false}}};
	const std::string command = "/requests/status.json?command=";
	const json chapters = {{"information", {{"chapter", 1}, {"chapters", {0, 1, 2, 3}}}}};
	const json titles = {{"information", {{"title", 0}, {"titles", {0, 1, 2}}}}};
	struct Case
	{
		const char* what;
		const char* action;
		json status;  // changes to the sample status
		json settings;
		std::vector<Event> events;
		std::vector<std::string> targets;
	};
	const Case cases[] = {
		{"a tick: 100 ms later from the delay VLC reported", kDelayDial, {{"subtitledelay", 0.3}}, {}, {tickUp},
		 {command + "subdelay&val=0.4"}},
		{"two ticks earlier of 250 ms", kDelayDial, json::object(), {{"delayStep", "250"}}, {twoDown},
		 {command + "subdelay&val=-0.5"}},
		{"the sound's delay", kDelayDial, {{"audiodelay", -0.1}}, {{"delay", "audio"}}, {tickUp},
		 {command + "audiodelay&val=0"}},
		{"a press sets 0", kDelayDial, {{"subtitledelay", 1.5}}, {}, {press}, {command + "subdelay&val=0"}},
		{"a touch sets 0", kDelayDial, {{"audiodelay", 1.5}}, {{"delay", "audio"}}, {tap},
		 {command + "audiodelay&val=0"}},
		{"turns browse without asking VLC", kChapterDial, chapters, {}, {twoUp}, {}},
		{"a press plays the chapter shown", kChapterDial, chapters, {}, {twoUp, press}, {command + "chapter&val=3"}},
		{"held to the first", kChapterDial, chapters, {}, {twoDown, press}, {command + "chapter&val=0"}},
		{"a press without a turn asks for the status", kChapterDial, chapters, {}, {press}, {"/requests/status.json"}},
		{"an item without chapters", kChapterDial, json::object(), {}, {tickUp, press}, {"/requests/status.json"}},
		{"a disc's titles", kChapterDial, titles, {{"browse", "titles"}}, {tickUp, press}, {command + "title&val=1"}},
	};
	for (const Case& c : cases)
	{
		PluginDials dials;
		ASSERT_TRUE(dials.connected.registered());
		// The dial reads its settings as it appears; each turn carries them too.
		dials.send("willAppear", c.action, "dial", json::object(), c.settings);
		dials.learn(PluginDials::status(c.status));
		ASSERT_TRUE(dials.deck.settle()) << c.what;

		const std::size_t requests = dials.vlc.requestCount();
		for (const Event& event : c.events)
		{
			dials.send(event.event, c.action, "dial", event.extra, c.settings);
			ASSERT_TRUE(dials.deck.settle()) << c.what;
		}
		EXPECT_EQ(dials.vlcTargetsSince(requests), c.targets) << c.what;
	}
}
