#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ConnectedManager.h"
#include "DeckScript.h"
#include "FakeVlcServer.h"
#include "PluginFrames.h"
#include "ShortWaits.h"
#include "TestImages.h"
#include "host/ESDUtilities.h"
#include "player/VlcConnectionManager.h"
#include "plugin/players/ConnectionHealth.h"
#include "plugin/deck/CoverArt.h"
#include "plugin/VlcStreamDeckPlugin.h"
#include "plugin/deck/KeyActions.h"

using nlohmann::json;
using namespace PluginFrames;

// The keys beyond the eight basic ones, in a plugin object of this process that talks to a
// StreamDeckHost and a FakeVlcServer: what a press asks of VLC, and the exact frames its
// answer puts on the keys.
namespace
{
const char* const kKeysPassword = "s3cret-Pa55";

std::string targetOfRequest(const std::string& inRequest)
{
	const std::size_t begin = inRequest.find(' ') + 1;
	return inRequest.substr(begin, inRequest.find(' ', begin) - begin);
}

std::string keyEventCarrying(const char* inEvent, const std::string& inAction, const std::string& inContext,
                                 const json& inSettings)
{
	return keyEvent(inEvent, inAction, inContext, "DEVICE-1", {{"settings", inSettings}});
}

json answerWith(const json& inChanges)
{
	json document = FakeVlcServer::sampleStatus();
	document.merge_patch(inChanges);
	return document;
}

// The sample status, paused, so that a time key does not count on during a test.
json pausedAnswer()
{
	return answerWith({{"state", "paused"}});
}

class KeyActionsPluginTest : public ::testing::Test
{
protected:
	KeyActionsPluginTest()
	    : plugin(std::make_unique<VlcStreamDeckPlugin>(std::nullopt, 7000,
	                                                   OfflineImages::load(ESDUtilities::GetPluginPath()),
	                                                   &std::chrono::steady_clock::now, ShortWaits::instant())),
	      connected(plugin.get(), "PLUGIN-UUID"),
	      deck(connected.host)
	{
		deck.followRequests([this]() { plugin->waitForVlcRequests(); });
		// The connection diagnosis that follows each state message is another test's concern.
		deck.leaveOut(&isDiagnosisMessage);
	}

	~KeyActionsPluginTest() override
	{
		connected.disconnect();
		plugin.reset();
	}

	void SetUp() override
	{
		ASSERT_TRUE(connected.registered());
		vlc.setStatusDocument(pausedAnswer());
		deck.sendSettings("127.0.0.1", vlc.portText(), kKeysPassword);
		ASSERT_TRUE(deck.settle());
	}

	// A poll that VLC answers with this status; returns the frames that follow.
	std::vector<std::string> poll(const json& inStatus)
	{
		vlc.setStatusDocument(inStatus);
		const std::size_t from = deck.mark();
		plugin->UpdateTimer();
		return deck.framesSince(from);
	}

	// A key with these settings appears; returns the frames that follow.
	std::vector<std::string> appear(const std::string& inAction, const std::string& inContext,
	                                const json& inSettings = json::object())
	{
		const std::size_t from = deck.mark();
		connected.host.sendText(keyEventCarrying("willAppear", inAction, inContext, inSettings));
		return deck.framesSince(from);
	}

	struct Answered
	{
		std::vector<std::string> targets;
		std::vector<std::string> frames;
	};

	// Presses the key with VLC answering inAnswer; what VLC was asked and what the keys got.
	Answered press(const std::string& inAction, const std::string& inContext, const json& inAnswer,
	               const json& inPayload = json::object())
	{
		vlc.setStatusDocument(inAnswer);
		const std::size_t frames = deck.mark();
		const std::size_t requests = vlc.requestCount();
		deck.press(inAction, inContext, inPayload);
		return answeredSince(frames, requests);
	}

	// Presses the key with VLC answering these documents in turn (the last stays).
	Answered pressWith(const std::string& inAction, const std::string& inContext, const std::vector<json>& inAnswers)
	{
		vlc.setStatusDocument(inAnswers.back());
		vlc.setNextDocuments(inAnswers);
		const std::size_t frames = deck.mark();
		const std::size_t requests = vlc.requestCount();
		deck.press(inAction, inContext, json::object());
		return answeredSince(frames, requests);
	}

	Answered answeredSince(std::size_t inFrames, std::size_t inRequests)
	{
		const std::size_t frames = inFrames;
		const std::size_t requests = inRequests;
		Answered answered;
		answered.frames = deck.framesSince(frames);
		const std::vector<std::string> all = vlc.requests();
		for (std::size_t i = requests; i < all.size(); ++i)
			answered.targets.push_back(targetOfRequest(all[i]));
		return answered;
	}

	FakeVlcServer vlc;
	std::unique_ptr<VlcStreamDeckPlugin> plugin;
	ConnectedManager connected;
	DeckScript deck;
};
}

TEST_F(KeyActionsPluginTest, EachPressIsOneRequestAndItsAnswerShowsOnTheKey)
{
	struct Case
	{
		const char* action;
		json settings;
		json answer;  // changes to the sample status
		const char* target;
		std::vector<std::string> shown;  // the frames for the key, between the log line and the state message
	};
	// Each press starts from the sample status: playing at 7 of 20 s, volume 256, loop on, repeat, random and
	// fullscreen off, rate 1.
	const Case cases[] = {
		{kStop, json::object(), {{"state", "stopped"}}, "/requests/status.json?command=pl_stop", {}},
		{kSeekBack, json::object(), json::object(), "/requests/status.json?command=seek&val=-10", {}},
		{kSeekBack, {{"seconds", 30}}, json::object(), "/requests/status.json?command=seek&val=-30", {}},
		{kSeekForward, json::object(), json::object(), "/requests/status.json?command=seek&val=+10", {}},
		{kSeekForward, {{"seconds", "5"}}, json::object(), "/requests/status.json?command=seek&val=+5", {}},
		{kSeekForward, {{"seconds", 0}}, json::object(), "/requests/status.json?command=seek&val=+10", {}},
		{kVolumeUp, json::object(), json::object(), "/requests/status.json?command=volume&val=+10", {}},
		{kVolumeUp, {{"step", 32}}, json::object(), "/requests/status.json?command=volume&val=+32", {}},
		{kVolumeUp, {{"step", 300}}, json::object(), "/requests/status.json?command=volume&val=+10", {}},
		{kVolumeUp, {{"step", 256}}, json::object(), "/requests/status.json?command=volume&val=+256", {}},
		{kVolumeDown, {{"step", "5"}}, json::object(), "/requests/status.json?command=volume&val=-5", {}},
		{kVolumeDown, {{"step", 0}}, json::object(), "/requests/status.json?command=volume&val=-10", {}},
		{kLoop, json::object(), {{"loop", false}}, "/requests/status.json?command=pl_loop", {setState("key", 0)}},
		{kRepeat, json::object(), {{"repeat", true}, {"loop", false}}, "/requests/status.json?command=pl_repeat",
		 {setState("key", 1)}},
		{kShuffle, json::object(), {{"random", true}}, "/requests/status.json?command=pl_random", {setState("key", 1)}},
		{kFullscreen, json::object(), {{"fullscreen", true}}, "/requests/status.json?command=fullscreen",
		 {setState("key", 1)}},
		{kFullscreen, json::object(), {{"fullscreen", 0}}, "/requests/status.json?command=fullscreen", {}},
		{kSpeed, json::object(), {{"rate", 1.5}}, "/requests/status.json?command=rate&val=1.5",
		 {setTitle("key", "1.5\xC3\x97")}},
		{kSpeed, {{"step", "slower"}}, {{"rate", 0.666667}}, "/requests/status.json?command=rate&val=0.666667",
		 {setTitle("key", "0.67\xC3\x97")}},
		{kSpeed, {{"step", "normal"}}, json::object(), "/requests/status.json?command=rate&val=1", {}},
		{kHotkey, json::object(), json::object(), "/requests/status.json?command=key&val=snapshot", {}},
		{kHotkey, {{"hotkey", "subtitle-track"}}, json::object(), "/requests/status.json?command=key&val=subtitle-track",
		 {}},
		{kHotkey, {{"hotkey", "no-such-hotkey"}}, json::object(), "/requests/status.json?command=key&val=snapshot", {}},
	};
	for (const Case& c : cases)
	{
		appear(c.action, "key", c.settings);
		poll(FakeVlcServer::sampleStatus());
		const Answered answered = press(c.action, "key", answerWith(c.answer), {{"settings", c.settings}});
		std::vector<std::string> expected{logLine(std::string("key pressed: ") + c.action)};
		expected.insert(expected.end(), c.shown.begin(), c.shown.end());
		std::vector<std::string> targets{c.target};
		// The stop has moved VLC by the status asked for after it.
		if (KeyActions::movesPlayer(c.action))
			targets.push_back("/requests/status.json");
		EXPECT_EQ(answered.frames, expected) << c.action << " " << c.settings;
		EXPECT_EQ(answered.targets, targets) << c.action << " " << c.settings;
		deck.disappear(c.action, "key");
	}
}

TEST_F(KeyActionsPluginTest, AKeyShowsWhatIsKnownAsItAppears)
{
	struct Case
	{
		const char* action;
		json settings;
		std::vector<std::string> frames;
	};
	const Case cases[] = {
		{kStop, json::object(), {}},
		{kMute, json::object(), {setState("key", 0), setTitle("key", "100 %")}},
		{kTime, json::object(), {setTitle("key", "0:07")}},
		{kTime, {{"show", "remaining"}}, {setTitle("key", "-0:13")}},
		{kTime, {{"show", "total"}}, {setTitle("key", "0:20")}},
		{kLoop, json::object(), {setState("key", 1)}},
		{kRepeat, json::object(), {setState("key", 0)}},
		{kShuffle, json::object(), {setState("key", 0)}},
		{kFullscreen, json::object(), {setState("key", 0)}},
		{kSpeed, json::object(), {setTitle("key", "1\xC3\x97")}},
		{kHotkey, json::object(), {setTitle("key", "Take snapshot")}},
		{kHotkey, {{"hotkey", "chapter-next"}}, {setTitle("key", "Next chapter")}},
	};
	for (const Case& c : cases)
	{
		std::vector<std::string> expected{logLine(std::string("will appear for action: ") + c.action)};
		expected.insert(expected.end(), c.frames.begin(), c.frames.end());
		EXPECT_EQ(appear(c.action, "key", c.settings), expected) << c.action << " " << c.settings;
		deck.disappear(c.action, "key");
	}
}

// A press of the mute key reads VLC's volume first, then mutes or gives back the volume it read.
TEST_F(KeyActionsPluginTest, MuteRemembersTheVolumeAndGivesItBack)
{
	appear(kMute, "mute");
	Answered muted = pressWith(kMute, "mute", {answerWith({{"volume", 256}}), answerWith({{"volume", 0}})});
	EXPECT_EQ(muted.targets,
	          (std::vector<std::string>{"/requests/status.json", "/requests/status.json?command=volume&val=0"}));
	EXPECT_EQ(muted.frames, (std::vector<std::string>{logLine("key pressed: com.brisko.vlc.mute"), setState("mute", 1),
	                                                  setTitle("mute", "0 %")}));

	Answered restored = pressWith(kMute, "mute", {answerWith({{"volume", 0}}), answerWith({{"volume", 256}})});
	EXPECT_EQ(restored.targets,
	          (std::vector<std::string>{"/requests/status.json", "/requests/status.json?command=volume&val=256"}));
	EXPECT_EQ(restored.frames,
	          (std::vector<std::string>{logLine("key pressed: com.brisko.vlc.mute"), setState("mute", 0),
	                                    setTitle("mute", "100 %")}));
}

// The volume was changed elsewhere since the last poll: the mute gives back the volume VLC had
// when it was pressed, not the poll's.
TEST_F(KeyActionsPluginTest, AVolumeChangedElsewhereEndsTheMute)
{
	struct Case
	{
		const char* name;
		int polled;       // the volume of the last poll before the mute
		int elsewhere;    // the volume when the mute is pressed
		int restored;     // what the unmute sends
	};
	const Case cases[] = {
		{"turned down since the poll", 256, 100, 100},
		{"turned up since the poll", 64, 300, 300},
		{"unchanged", 128, 128, 128},
	};
	appear(kMute, "mute");
	for (const Case& c : cases)
	{
		poll(answerWith({{"volume", c.polled}}));
		const Answered muted =
		    pressWith(kMute, "mute", {answerWith({{"volume", c.elsewhere}}), answerWith({{"volume", 0}})});
		EXPECT_EQ(muted.targets,
		          (std::vector<std::string>{"/requests/status.json", "/requests/status.json?command=volume&val=0"}))
		    << c.name;
		const Answered restored = pressWith(kMute, "mute", {answerWith({{"volume", 0}}), answerWith({{"volume", 0}})});
		EXPECT_EQ(restored.targets,
		          (std::vector<std::string>{"/requests/status.json", "/requests/status.json?command=volume&val=" +
		                                                                 std::to_string(c.restored)}))
		    << c.name;
	}

	// Muted, then turned up elsewhere: the next press mutes again.
	poll(answerWith({{"volume", 0}}));
	const Answered again = pressWith(kMute, "mute", {answerWith({{"volume", 200}}), answerWith({{"volume", 0}})});
	EXPECT_EQ(again.targets,
	          (std::vector<std::string>{"/requests/status.json", "/requests/status.json?command=volume&val=0"}));
}

TEST_F(KeyActionsPluginTest, OneAnswerUpdatesEveryKeyAndOnlyWhatChanged)
{
	appear(kLoop, "a-loop");
	appear(kRepeat, "b-repeat");
	appear(kSpeed, "c-speed");
	appear(kPlay, "d-play");
	// Repeat on turns loop off in VLC; the speed is as it was, so its title is not sent again.
	const Answered answered = press(kRepeat, "b-repeat", answerWith({{"repeat", true}, {"loop", false}}));
	EXPECT_EQ(answered.frames,
	          (std::vector<std::string>{logLine("key pressed: com.brisko.vlc.repeat"), setState("a-loop", 0),
	                                    setState("b-repeat", 1), setState("d-play", 1)}));
	// A poll with nothing new sends the basic keys' frames as ever, and nothing for the others.
	const std::size_t from = deck.mark();
	plugin->UpdateTimer();
	EXPECT_EQ(deck.framesSince(from),
	          (std::vector<std::string>{setState("d-play", 1)}));
}

TEST_F(KeyActionsPluginTest, ATimePressShowsTheNextModeAndStoresIt)
{
	appear(kTime, "time");
	const Answered remaining = press(kTime, "time", pausedAnswer());
	EXPECT_EQ(remaining.targets, std::vector<std::string>{"/requests/status.json"});
	EXPECT_EQ(remaining.frames,
	          (std::vector<std::string>{logLine("key pressed: com.brisko.vlc.time"),
	                                    setSettings("time", {{"show", "remaining"}}), setTitle("time", "-0:13")}));
	// The application hands the stored settings back with the next press.
	const Answered total =
	    press(kTime, "time", pausedAnswer(), {{"settings", {{"show", "remaining"}, {"kept", 1}}}});
	EXPECT_EQ(total.frames, (std::vector<std::string>{logLine("key pressed: com.brisko.vlc.time"),
	                                                  setSettings("time", {{"kept", 1}, {"show", "total"}}),
	                                                  setTitle("time", "0:20")}));
}

TEST_F(KeyActionsPluginTest, SettingsFromThePageChangeTheKeyAtOnce)
{
	appear(kHotkey, "hotkey");
	appear(kSeekBack, "seek");
	struct Case
	{
		const char* action;
		const char* context;
		json settings;
		std::vector<std::string> frames;
	};
	const Case cases[] = {
		{kHotkey, "hotkey", {{"hotkey", "record"}}, {setTitle("hotkey", "Record")}},
		{kHotkey, "hotkey", {{"hotkey", "record"}, {"other", true}}, {}},
		{kSeekBack, "seek", {{"seconds", 60}}, {}},
		{kHotkey, "not-visible", {{"hotkey", "record"}}, {}},
	};
	for (const Case& c : cases)
	{
		const std::size_t from = deck.mark();
		connected.host.sendText(keyEventCarrying("didReceiveSettings", c.action, c.context, c.settings));
		EXPECT_EQ(deck.framesSince(from), c.frames) << c.settings;
	}
	const Answered seek = press(kSeekBack, "seek", FakeVlcServer::sampleStatus());
	EXPECT_EQ(seek.targets, std::vector<std::string>{"/requests/status.json?command=seek&val=-60"});
}

TEST_F(KeyActionsPluginTest, APressOfAKeyThatIsNotVisibleAsksNothing)
{
	const Answered answered = press(kStop, "never-appeared", FakeVlcServer::sampleStatus());
	EXPECT_EQ(answered.frames, std::vector<std::string>{logLine("key pressed: com.brisko.vlc.stop")});
	EXPECT_EQ(answered.targets, std::vector<std::string>{});
}

TEST_F(KeyActionsPluginTest, AFailedPressIsLoggedUnderItsLabelAndLeavesTheKey)
{
	appear(kShuffle, "shuffle");
	vlc.setMode(FakeVlcServer::Mode::Unauthorized);
	const Answered answered = press(kShuffle, "shuffle", answerWith({{"random", true}}));
	EXPECT_EQ(answered.frames,
	          (std::vector<std::string>{logLine("key pressed: com.brisko.vlc.shuffle"),
	                                    logLine("shuffle failed: Authentication to VLC Server failed."),
	                                    showAlert("shuffle")}));
}

namespace
{
// A PNG file whose header declares another size; the picture data stays as it was.
std::string declaringSize(std::string inPng, std::uint32_t inWidth, std::uint32_t inHeight)
{
	for (int i = 0; i < 4; ++i)
	{
		inPng[16 + i] = static_cast<char>((inWidth >> (24 - 8 * i)) & 0xFF);
		inPng[20 + i] = static_cast<char>((inHeight >> (24 - 8 * i)) & 0xFF);
	}
	return inPng;
}
}

TEST_F(KeyActionsPluginTest, ATitleKeyWithCoverArtShowsTheArtOncePerItem)
{
	const std::string photo = TestImages::jpeg("cover-halves-500x500.jpg");
	std::string oversized = TestImages::png(64, 64);
	oversized.resize(VlcConnectionManager::kArtSizeLimit + 1, '\0');
	struct Case
	{
		const char* what;
		std::string art;
		std::string image;  // what the key shows: empty text gives back the manifest's picture
	};
	const Case cases[] = {
		{"a photo", photo, CoverArt::keyImage(photo, CoverArt::kKeySizeHighDensity)},
		// Larger than the largest key, so that it is scaled down; the size cap has its own test.
		{"a large picture", TestImages::png(800, 800), CoverArt::keyImage(TestImages::png(800, 800), 144)},
		{"a picture that declares 20000 x 20000 pixels", declaringSize(TestImages::png(64, 64), 20000, 20000), ""},
		{"a file beyond what the client takes", oversized, ""},
		{"a broken file", photo.substr(0, 700), ""},
		{"no art at all (404)", "", ""},
	};
	appear(kTitle, "cover", {{"coverArt", true}});
	int item = 10;
	for (const Case& c : cases)
	{
		vlc.setArt(c.art);
		// Each case plays another item, whose art the key has not shown yet.
		const json playing = answerWith({{"currentplid", ++item}, {"state", "paused"}});
		const std::size_t requests = vlc.requestCount();
		const std::vector<std::string> frames = poll(playing);
		// An image like the one before is not sent again.
		std::vector<std::string> expected;
		if (item == 11 || c.image != cases[item - 12].image)
			expected.push_back(setImage("cover", c.image));
		EXPECT_EQ(frames, expected) << c.what;
		const std::vector<std::string> all = vlc.requests();
		ASSERT_EQ(all.size(), requests + 2) << c.what;
		EXPECT_EQ(targetOfRequest(all[requests + 1]), "/art?item=" + std::to_string(item)) << c.what;
		// The same item again: nothing new to ask or to send.
		EXPECT_EQ(poll(playing), std::vector<std::string>{}) << c.what;
		EXPECT_EQ(vlc.requestCount(), requests + 3) << c.what;
	}
}

TEST_F(KeyActionsPluginTest, AnItemWithoutArtAsksForNone)
{
	appear(kTitle, "cover", {{"coverArt", true}});
	json noArt = pausedAnswer();
	noArt["information"]["category"]["meta"].erase("artwork_url");
	const std::size_t requests = vlc.requestCount();
	EXPECT_EQ(poll(noArt), (std::vector<std::string>{}))
	    << "the manifest's picture stays";
	EXPECT_EQ(vlc.requestCount(), requests + 1);
}

TEST_F(KeyActionsPluginTest, TheTitleKeysOptionsChangeOnlyTheKeysThatHaveThem)
{
	struct Case
	{
		json settings;
		std::vector<std::string> appearing;  // after the log line
		std::vector<std::string> polled;
	};
	const Case cases[] = {
		// Today's title key: the title as VLC gives it, sent with every answer.
		{json::object(), {}, {setTitle("key", "Sample Title")}},
		{{{"coverArt", false}, {"scroll", false}, {"artist", false}}, {}, {setTitle("key", "Sample Title")}},
		// With an option on, the key shows its title as it appears, and then only changes.
		{{{"artist", true}}, {setTitle("key", "Sample Ti\xE2\x80\xA6\nSample Ar\xE2\x80\xA6")}, {}},
		{{{"scroll", true}}, {setTitle("key", "Sample Tit")}, {}},
	};
	for (const Case& c : cases)
	{
		std::vector<std::string> appearing{logLine("will appear for action: com.brisko.vlc.title")};
		appearing.insert(appearing.end(), c.appearing.begin(), c.appearing.end());
		EXPECT_EQ(appear(kTitle, "key", c.settings), appearing) << c.settings;
		EXPECT_EQ(poll(pausedAnswer()), c.polled) << c.settings;
		deck.disappear(kTitle, "key");
	}
}

TEST_F(KeyActionsPluginTest, ALongTitleScrollsOneCharacterASecondWhileTheKeyIsVisible)
{
	appear(kTitle, "scroll", {{"scroll", true}});
	poll(pausedAnswer());
	const char* const steps[] = {"ample Titl", "mple Title", "ple Title ", "le Title  "};
	for (const char* step : steps)
	{
		const std::size_t from = deck.mark();
		plugin->updateKeyClock();
		EXPECT_EQ(deck.framesSince(from), std::vector<std::string>{setTitle("scroll", step)});
	}
	deck.disappear(kTitle, "scroll");
	ASSERT_TRUE(deck.settle());
	const std::size_t from = deck.mark();
	plugin->updateKeyClock();
	EXPECT_EQ(deck.framesSince(from), std::vector<std::string>{});
}

TEST_F(KeyActionsPluginTest, TurningTheOptionsOffGivesTheKeyBackItsOwnLook)
{
	const std::string cover = TestImages::png(64, 64);
	vlc.setArt(cover);
	EXPECT_EQ(appear(kTitle, "key", {{"coverArt", true}}),
	          (std::vector<std::string>{logLine("will appear for action: com.brisko.vlc.title"),
	                                    setTitle("key", "Sample Ti\xE2\x80\xA6"), setImage("key", CoverArt::keyImage(cover, 144))}));
	std::size_t from = deck.mark();
	connected.host.sendText(keyEventCarrying("didReceiveSettings", kTitle, "key", json::object()));
	EXPECT_EQ(deck.framesSince(from), std::vector<std::string>{setImage("key", "")});
	EXPECT_EQ(poll(pausedAnswer()), (std::vector<std::string>{setTitle("key", "Sample Title")}));
}

TEST_F(KeyActionsPluginTest, ATitleKeyThatTurnsCoverArtOnShowsTheArtAtOnce)
{
	const std::string cover = TestImages::png(64, 64);
	vlc.setArt(cover);
	appear(kTitle, "key");
	const std::size_t requests = vlc.requestCount();
	const std::size_t from = deck.mark();
	connected.host.sendText(keyEventCarrying("didReceiveSettings", kTitle, "key", {{"coverArt", true}}));
	EXPECT_EQ(deck.framesSince(from), (std::vector<std::string>{setTitle("key", "Sample Ti\xE2\x80\xA6"),
	                                                            setImage("key", CoverArt::keyImage(cover, 144))}));
	EXPECT_EQ(vlc.requestCount(), requests + 1) << "the art alone";
}

// While VLC is away no key shows a value it last said: the track keys and the playlist item key
// empty their titles too, so that none goes on showing "English" or an item that may be gone.
TEST_F(KeyActionsPluginTest, OfflineTheTrackAndPlaylistItemKeysShowNoValue)
{
	const char* const contexts[] = {"audio", "subtitles", "item"};
	appear(kAudioTrack, "audio");
	appear(kSubtitleTrack, "subtitles");
	appear(kPlaylistItem, "item", {{"position", 1}});
	vlc.setMode(FakeVlcServer::Mode::CloseAtOnce);
	const std::size_t from = deck.mark();
	for (int i = 0; i < ConnectionHealth::kOfflineAfterFailures; ++i)
	{
		plugin->UpdateTimer();
		plugin->waitForVlcRequests();
	}
	const std::vector<std::string> frames = deck.framesSince(from);
	for (const char* context : contexts)
		EXPECT_NE(std::find(frames.begin(), frames.end(), setTitle(context, "")), frames.end())
		    << context << "\n" << ::testing::PrintToString(frames);
}

// The offline look empties the title keys (and dims every key, where the plugin folder has the
// images); back online, the keys that show a value show it again although VLC's status has not
// changed meanwhile.
TEST_F(KeyActionsPluginTest, BackFromTheOfflineLookTheKeysShowTheirValuesAgain)
{
	appear(kShuffle, "shuffle");
	appear(kTitle, "title", {{"artist", true}});
	appear(kTime, "time");
	appear(kMute, "mute");
	appear(kSpeed, "speed");
	vlc.setMode(FakeVlcServer::Mode::CloseAtOnce);
	std::size_t from = deck.mark();
	// Each tick hands the player a poll; the next one comes once it has been answered.
	for (int i = 0; i < ConnectionHealth::kOfflineAfterFailures; ++i)
	{
		plugin->UpdateTimer();
		plugin->waitForVlcRequests();
	}
	ASSERT_TRUE(deck.settle());
	// Away: every key that shows a value of VLC's shows none, and the time does not count on.
	std::vector<std::string> frames = deck.framesSince(from);
	for (const char* context : {"title", "time", "mute", "speed"})
		EXPECT_NE(std::find(frames.begin(), frames.end(), setTitle(context, "")), frames.end())
		    << context << "\n" << ::testing::PrintToString(frames);
	from = deck.mark();
	plugin->updateKeyClock();
	EXPECT_EQ(deck.framesSince(from), std::vector<std::string>{});

	vlc.setMode(FakeVlcServer::Mode::Status);
	frames = poll(pausedAnswer());
	for (const std::string& frame : {setState("shuffle", 0), setTitle("title", "Sample Ti\xE2\x80\xA6\nSample Ar\xE2\x80\xA6"),
	                                 setTitle("time", "0:07"), setTitle("mute", "100 %"), setTitle("speed", "1\xC3\x97")})
		EXPECT_NE(std::find(frames.begin(), frames.end(), frame), frames.end()) << frame << "\n"
		                                                                         << ::testing::PrintToString(frames);
}

// ---------------------------------------------------------------------------------------
// The playlist's keys.

namespace
{
bool holds(const std::vector<std::string>& inFrames, const std::string& inFrame)
{
	return std::find(inFrames.begin(), inFrames.end(), inFrame) != inFrames.end();
}

std::size_t countOf(const std::vector<std::string>& inTargets, const std::string& inTarget)
{
	return static_cast<std::size_t>(std::count(inTargets.begin(), inTargets.end(), inTarget));
}

const std::string kPlaylistTarget = "/requests/playlist.json";

// Playing the playlist's item with that id (FakeVlcServer::playlistOf: "Item 1" is id 10).
json playingItem(int inId)
{
	return answerWith({{"currentplid", inId}, {"state", "playing"}});
}

// A status whose item has two audio tracks and a subtitle track, as VLC lists them.
json withTracks()
{
	return answerWith({{"information", {{"category", {
		{"Stream 0", {{"Type", "Audio"}, {"Language", "English"}}},
		{"Stream 1", {{"Type", "Audio"}, {"Language", "French"}, {"Description", "Fran\u00e7ais"}}},
		{"Stream 2", {{"Type", "Subtitle"}, {"Language", "English"}, {"Description", "English subtitles"}}}}}}}});
}
}

TEST_F(KeyActionsPluginTest, APlaylistItemKeyShowsItsItemLightsWhileItPlaysAndPlaysIt)
{
	vlc.setPlaylist(FakeVlcServer::playlistOf(12, 2));
	const std::size_t from = deck.mark();
	appear(kPlaylistItem, "second", {{"position", 2}});
	appear(kPlaylistItem, "seventh", {{"match", "Item 7"}});
	appear(kPlaylistItem, "none", {{"position", 13}});
	poll(playingItem(11));
	const std::vector<std::string> shown = deck.framesSince(from);
	for (const std::string& frame : {setState("second", 1), setTitle("second", "Item 2"), setState("seventh", 0),
	                                 setTitle("seventh", "Item 7"), setState("none", 0), setTitle("none", "")})
		EXPECT_TRUE(holds(shown, frame)) << frame;

	const Answered played = press(kPlaylistItem, "seventh", playingItem(11));
	// Playing another item reads the status first (VlcConnectionManager::sendPlayItem).
	ASSERT_GE(played.targets.size(), 3u);
	EXPECT_EQ(played.targets[0], kPlaylistTarget) << "the item is looked up as VLC has it";
	EXPECT_EQ(played.targets[1], "/requests/status.json");
	EXPECT_EQ(played.targets[2], "/requests/browse.json?command=pl_play&id=16");

	// An item that is not there is never asked for: VLC would stop.
	const Answered missing = press(kPlaylistItem, "none", playingItem(11));
	ASSERT_FALSE(missing.targets.empty());
	EXPECT_EQ(missing.targets[0], kPlaylistTarget);
	for (const std::string& target : missing.targets)
		EXPECT_EQ(target.find("pl_play"), std::string::npos) << target;

	const std::vector<std::string> moved = poll(playingItem(16));
	EXPECT_TRUE(holds(moved, setState("seventh", 1)));
	EXPECT_TRUE(holds(moved, setState("second", 0)));
}

TEST_F(KeyActionsPluginTest, ThePlaylistIsReadOnlyWhileAKeyShowsItAndWhenItMayHaveChanged)
{
	std::size_t from = vlc.requestCount();
	poll(playingItem(11));
	EXPECT_EQ(countOf(answeredSince(deck.mark(), from).targets, kPlaylistTarget), 0u) << "no key shows it";

	appear(kPlaylistItem, "key", {{"position", 2}});
	from = vlc.requestCount();
	poll(playingItem(11));
	poll(playingItem(11));
	poll(playingItem(11));
	EXPECT_EQ(countOf(answeredSince(deck.mark(), from).targets, kPlaylistTarget), 1u) << "once, then not again";

	from = vlc.requestCount();
	poll(playingItem(12));
	EXPECT_EQ(countOf(answeredSince(deck.mark(), from).targets, kPlaylistTarget), 1u) << "another item plays";

	deck.disappear(kPlaylistItem, "key");
	ASSERT_TRUE(deck.settle()) << "the poll comes once the plugin has handled the key's going";
	from = vlc.requestCount();
	poll(playingItem(13));
	EXPECT_EQ(countOf(answeredSince(deck.mark(), from).targets, kPlaylistTarget), 0u) << "the key went";
}

// A playlist is kept only while a key shows it: once the last one has gone it is let go, and a
// key that comes back has it read afresh although the item is the same.
TEST_F(KeyActionsPluginTest, ThePlaylistIsLetGoOnceNoKeyShowsIt)
{
	appear(kPlaylistItem, "key", {{"position", 2}});
	poll(playingItem(11));
	deck.disappear(kPlaylistItem, "key");
	ASSERT_TRUE(deck.settle());

	appear(kPlaylistItem, "key", {{"position", 2}});
	const std::size_t from = vlc.requestCount();
	poll(playingItem(11));
	EXPECT_EQ(countOf(answeredSince(deck.mark(), from).targets, kPlaylistTarget), 1u) << "read again";
}

TEST_F(KeyActionsPluginTest, APlaylistThatIsNotJsonOrHugeLeavesTheKeysWorking)
{
	vlc.setPlaylist("<html>Error loading /requests/playlist.json</html>");
	appear(kPlaylistItem, "key", {{"position", 3}});
	EXPECT_TRUE(holds(poll(playingItem(12)), setTitle("key", ""))) << "no such item in a playlist not read";

	vlc.setPlaylist(FakeVlcServer::playlistOf(10000, 9999));
	appear(kPlaylistItem, "key", {{"position", 9999}});
	const std::vector<std::string> shown = poll(playingItem(10008));
	EXPECT_TRUE(holds(shown, setTitle("key", "Item 9999")));
	EXPECT_TRUE(holds(shown, setState("key", 1)));
}

TEST_F(KeyActionsPluginTest, AnOpenKeyOpensItsMediaAndLightsWhileThatItemPlays)
{
	const json media = {{"media", "/music/Été 85.ogg"}};
	const std::size_t from = deck.mark();
	appear(kOpen, "open", media);
	appear(kOpen, "named", {{"media", "http://radio.example/live"}, {"name", "Radio"}, {"enqueue", true}});
	poll(playingItem(10));
	const std::vector<std::string> before = deck.framesSince(from);
	EXPECT_TRUE(holds(before, setState("open", 0)));
	EXPECT_TRUE(holds(before, setTitle("open", "")));
	EXPECT_TRUE(holds(before, setTitle("named", "Radio")));

	// Not in the playlist yet: the key adds it and plays it.
	const std::string inPlay = "/requests/browse.json?command=in_play&input=file%3A%2F%2F%2Fmusic%2F%25C3%2589t"
	                           "%25C3%25A9%252085.ogg";
	const Answered opened = press(kOpen, "open", playingItem(10), {{"settings", media}});
	ASSERT_GE(opened.targets.size(), 3u);
	EXPECT_EQ(opened.targets[0], kPlaylistTarget) << "the media is looked up as VLC has it";
	EXPECT_EQ(opened.targets[1], "/requests/status.json") << "playing other media reads the status first";
	EXPECT_EQ(opened.targets[2], inPlay);
	EXPECT_EQ(countOf(opened.targets, kPlaylistTarget), 2u) << "the opened item shows in the playlist read after it";
	// "Add to playlist instead of playing" adds a copy whatever the playlist holds.
	const Answered enqueued = press(kOpen, "named", playingItem(10));
	ASSERT_FALSE(enqueued.targets.empty());
	EXPECT_EQ(enqueued.targets[0], "/requests/status.json?command=in_enqueue&input=http%3A%2F%2Fradio.example%2Flive");

	// VLC lists the file twice with its letters decoded, and plays the second copy: the key is
	// lit and named while any item of its media plays.
	const std::string twice = R"({"children":[{"children":[)"
	                          R"({"type":"leaf","id":"30","name":"Été 85","uri":"file:///music/Été%2085.ogg"},)"
	                          R"({"type":"leaf","id":"31","name":"Other","uri":"file:///music/other.ogg"},)"
	                          R"({"type":"leaf","id":"32","name":"Été 85","uri":"file:///music/Été%2085.ogg")";
	vlc.setPlaylist(twice + R"(,"current":"current"}]}]})");
	const std::vector<std::string> playing = poll(playingItem(32));
	EXPECT_TRUE(holds(playing, setState("open", 1)));
	EXPECT_TRUE(holds(playing, setTitle("open", "Sample Title"))) << "the stream's name once it plays";

	// Pressed again while that item is VLC's current one: it goes on, no copy is added.
	const Answered again = press(kOpen, "open", playingItem(32), {{"settings", media}});
	ASSERT_GE(again.targets.size(), 2u);
	EXPECT_EQ(again.targets[0], kPlaylistTarget);
	EXPECT_EQ(again.targets[1], "/requests/status.json?command=pl_forceresume");
	EXPECT_EQ(countOf(again.targets, inPlay), 0u);

	// Another item plays: the key plays its own item where it is, the first copy.
	vlc.setPlaylist(twice + "}]}]}");
	const std::vector<std::string> other = poll(playingItem(31));
	EXPECT_TRUE(holds(other, setState("open", 0)));
	const Answered elsewhere = press(kOpen, "open", playingItem(30), {{"settings", media}});
	ASSERT_GE(elsewhere.targets.size(), 3u);
	EXPECT_EQ(elsewhere.targets[2], "/requests/browse.json?command=pl_play&id=30");
	EXPECT_EQ(countOf(elsewhere.targets, inPlay), 0u);
}

// "Add as subtitle to what plays": the subtitle goes as its local path, which VLC 3 takes there,
// and the playlist, which a subtitle does not change, is not read again for it.
TEST_F(KeyActionsPluginTest, AnOpenKeyAddsItsMediaAsASubtitleOfWhatPlays)
{
	const json subtitle = {{"media", "/films/Été 85.fr.srt"}, {"subtitle", true}, {"enqueue", true}};
	appear(kOpen, "subtitle", subtitle);
	poll(playingItem(10));
	const Answered added = press(kOpen, "subtitle", playingItem(10), {{"settings", subtitle}});
	ASSERT_FALSE(added.targets.empty());
	EXPECT_EQ(added.targets[0], "/requests/status.json?command=addsubtitle&val=%2Ffilms%2F%C3%89t%C3%A9%2085.fr.srt");
	EXPECT_EQ(countOf(added.targets, kPlaylistTarget), 0u);
}

TEST_F(KeyActionsPluginTest, TrackKeysStepThroughTheTracksAndShowTheChosenOne)
{
	const std::size_t from = deck.mark();
	appear(kAudioTrack, "audio");
	appear(kSubtitleTrack, "subtitles");
	poll(withTracks());
	const std::vector<std::string> shown = deck.framesSince(from);
	EXPECT_TRUE(holds(shown, setTitle("audio", "English"))) << "VLC's own choice, its first audio track";
	EXPECT_TRUE(holds(shown, setTitle("subtitles", "Off")));

	struct Step
	{
		const char* action;
		const char* context;
		const char* target;
		const char* title;
	};
	const Step steps[] = {
		{kAudioTrack, "audio", "/requests/status.json?command=audio_track&val=1", "French"},
		{kAudioTrack, "audio", "/requests/status.json?command=audio_track&val=0", "English"},
		{kSubtitleTrack, "subtitles", "/requests/status.json?command=subtitle_track&val=2", "English"},
		{kSubtitleTrack, "subtitles", "/requests/status.json?command=subtitle_track&val=-1", "Off"},
	};
	for (const Step& step : steps)
	{
		const Answered answered = press(step.action, step.context, withTracks());
		EXPECT_EQ(answered.targets, std::vector<std::string>{step.target});
		EXPECT_TRUE(holds(answered.frames, setTitle(step.context, step.title))) << step.target;
	}

	// Another item: VLC chooses anew. One without tracks asks for nothing but the status.
	const json withoutTracks = answerWith({{"currentplid", 9}, {"information", {{"category", {{"Stream 0", nullptr}}}}}});
	EXPECT_TRUE(holds(poll(withoutTracks), setTitle("audio", "")));
	EXPECT_EQ(press(kAudioTrack, "audio", withoutTracks).targets, std::vector<std::string>{"/requests/status.json"});
}

// The delay, chapter and aspect ratio keys: from what VLC reported before, what a press asks of
// VLC and what its answer shows on the key.
TEST_F(KeyActionsPluginTest, TheDelayChapterAndAspectRatioKeysSendTheirValueAndShowTheAnswer)
{
	const char* const kSubtitleDelay = "com.brisko.vlc.subtitledelay";
	const char* const kAudioDelay = "com.brisko.vlc.audiodelay";
	const char* const kChapter = "com.brisko.vlc.chapter";
	const char* const kAspectRatio = "com.brisko.vlc.aspectratio";
	const std::string command = "/requests/status.json?command=";
	const auto chapter = [](int inChapter, int inCount) {
		json list = json::array();
		for (int i = 0; i < inCount; ++i)
			list.push_back(i);
		return json{{"information", {{"chapter", inChapter}, {"chapters", list}}}};
	};
	struct Case
	{
		const char* what;
		const char* action;
		json settings;
		json before;  // changes to the sample status, before the press
		json answer;  // and in VLC's answer to it
		std::string target;
		std::vector<std::string> shown;
	};
	const Case cases[] = {
		{"100 ms later", kSubtitleDelay, json::object(), json::object(), {{"subtitledelay", 0.1}}, command + "subdelay&val=0.1",
		 {setTitle("key", "+0.10 s")}},
		{"the step counts from the delay VLC reported", kSubtitleDelay, {{"delayStep", -250}}, {{"subtitledelay", 0.1}},
		 {{"subtitledelay", -0.15}}, command + "subdelay&val=-0.15", {setTitle("key", "-0.15 s")}},
		{"a step as the page writes it", kAudioDelay, {{"delayStep", "50"}}, json::object(), {{"audiodelay", 0.05}},
		 command + "audiodelay&val=0.05", {setTitle("key", "+0.05 s")}},
		{"reset", kAudioDelay, {{"reset", true}}, {{"audiodelay", 2.5}}, {{"audiodelay", 0}}, command + "audiodelay&val=0",
		 {setTitle("key", "0 s")}},
		{"a step of 0 is the default", kSubtitleDelay, {{"delayStep", 0}}, json::object(), json::object(),
		 command + "subdelay&val=0.1", {}},
		{"the next chapter", kChapter, json::object(), chapter(1, 3), chapter(2, 3), command + "chapter&val=2",
		 {setTitle("key", "Chapter 3 / 3")}},
		{"none after the last", kChapter, json::object(), chapter(2, 3), chapter(2, 3), "/requests/status.json", {}},
		{"the previous chapter", kChapter, {{"direction", "previous"}}, chapter(1, 3), chapter(0, 3),
		 command + "chapter&val=0", {setTitle("key", "Chapter 1 / 3")}},
		{"the first again from the first", kChapter, {{"direction", "previous"}}, chapter(0, 3), chapter(0, 3),
		 command + "chapter&val=0", {}},
		{"an item without chapters", kChapter, json::object(), json::object(), json::object(), "/requests/status.json", {}},
		{"a disc's next title", kChapter, {{"browse", "titles"}}, {{"information", {{"title", 0}, {"titles", {0, 1, 2, 3}}}}},
		 {{"information", {{"title", 1}, {"titles", {0, 1, 2, 3}}}}}, command + "title&val=1",
		 {setTitle("key", "Title 2 / 4")}},
		{"a disc of one title has none to move to", kChapter, {{"browse", "titles"}},
		 {{"information", {{"title", 0}, {"titles", {0}}}}}, json::object(), "/requests/status.json", {}},
		{"a ratio, lit once set", kAspectRatio, {{"ratio", "16:9"}}, json::object(), {{"aspectratio", "16:9"}},
		 command + "aspectratio&val=16:9", {setState("key", 1)}},
		{"the next in turn", kAspectRatio, json::object(), {{"aspectratio", "4:3"}}, {{"aspectratio", "5:4"}},
		 command + "aspectratio&val=5:4", {setTitle("key", "5:4")}},
		{"the default after the last", kAspectRatio, {{"ratio", "cycle"}}, {{"aspectratio", "239:100"}},
		 {{"aspectratio", "default"}}, command + "aspectratio&val=default", {setState("key", 0), setTitle("key", "Default")}},
		{"a ratio VLC does not take is the cycle's", kAspectRatio, {{"ratio", "17:9&command=pl_empty"}}, json::object(),
		 {{"aspectratio", "1:1"}}, command + "aspectratio&val=1:1", {setState("key", 1), setTitle("key", "1:1")}},
	};
	for (const Case& c : cases)
	{
		appear(c.action, "key", c.settings);
		poll(answerWith(c.before));
		const Answered answered = press(c.action, "key", answerWith(c.answer), {{"settings", c.settings}});
		std::vector<std::string> expected{logLine(std::string("key pressed: ") + c.action)};
		expected.insert(expected.end(), c.shown.begin(), c.shown.end());
		EXPECT_EQ(answered.frames, expected) << c.what;
		EXPECT_EQ(answered.targets, std::vector<std::string>{c.target}) << c.what;
		deck.disappear(c.action, "key");
	}
}

TEST_F(KeyActionsPluginTest, TheDelayChapterAndAspectRatioKeysShowWhatIsKnownAsTheyAppear)
{
	// A visible key makes the poll ask VLC.
	appear(kStop, "stop");
	poll(answerWith({{"subtitledelay", -0.3}, {"audiodelay", 1.25}, {"aspectratio", "16:10"},
	                 {"information", {{"chapter", 4}, {"chapters", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}}}}));
	struct Case
	{
		const char* action;
		json settings;
		std::vector<std::string> frames;
	};
	const Case cases[] = {
		{"com.brisko.vlc.subtitledelay", json::object(), {setTitle("key", "-0.30 s")}},
		{"com.brisko.vlc.audiodelay", json::object(), {setTitle("key", "+1.25 s")}},
		{"com.brisko.vlc.chapter", json::object(), {setTitle("key", "Chapter 5 / 12")}},
		{"com.brisko.vlc.aspectratio", json::object(), {setState("key", 1), setTitle("key", "16:10")}},
		{"com.brisko.vlc.aspectratio", {{"ratio", "221:100"}}, {setState("key", 0), setTitle("key", "2.21:1")}},
		{"com.brisko.vlc.aspectratio", {{"ratio", "16:10"}}, {setState("key", 1), setTitle("key", "16:10")}},
	};
	for (const Case& c : cases)
	{
		std::vector<std::string> expected{logLine(std::string("will appear for action: ") + c.action)};
		expected.insert(expected.end(), c.frames.begin(), c.frames.end());
		EXPECT_EQ(appear(c.action, "key", c.settings), expected) << c.action << " " << c.settings;
		deck.disappear(c.action, "key");
	}
}
