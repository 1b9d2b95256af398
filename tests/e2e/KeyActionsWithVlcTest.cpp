#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "ChildProcess.h"
#include "DeckScript.h"
#include "PluginFrames.h"
#include "PluginLaunch.h"
#include "RealVlc.h"
#include "StatusWait.h"
#include "StreamDeckHost.h"
#include "TemporaryFolder.h"
#include "TestImages.h"
#include "TestPaths.h"
#include "plugin/deck/CoverArt.h"
#include "plugin/controls/TitleText.h"
#include "player/VlcConnectionManager.h"
#include "player/VlcMrl.h"
#include "player/VlcPlaylist.h"
#include "player/VlcStatus.h"

using nlohmann::json;
using namespace PluginFrames;
using namespace std::chrono_literals;

// The keys beyond the basic eight, in the plugin executable, against the real VLC: a press,
// then VLC's own status shows the change, then the key shows it.
namespace
{
// A poll comes 3 seconds after the previous one ended; VLC may take a moment to act.
const std::chrono::milliseconds kKeyWait = 15s;

class KeyActionsWithVlcTest : public ::testing::Test
{
protected:
	explicit KeyActionsWithVlcTest(RealVlc::Playlist inPlaylist = RealVlc::Playlist::Tones) : vlc(inPlaylist) {}

	void SetUp() override
	{
		ASSERT_TRUE(vlc.ready()) << vlc.report();
		vlc.configure(client);
		ASSERT_EQ(waitForStatus(client, [](const VlcStatus& s) { return s.playState() == Playing && s.length() > 0; })
		              .playState(),
		          Playing);
		plugin = launchPlugin(host.port(), "KEYS-E2E-UUID");
		ASSERT_TRUE(plugin->started());
		ASSERT_TRUE(host.waitForConnection());
		ASSERT_TRUE(host.waitForFrame(0));
		deck.sendSettings(vlc.host(), vlc.port(), vlc.password());
	}

	void TearDown() override
	{
		host.close();
		ASSERT_TRUE(plugin->waitForExit(10s)) << "the plugin outlived its connection";
		EXPECT_EQ(plugin->exitStatus(), 0);
		EXPECT_EQ(plugin->standardOutput(), "");
		EXPECT_EQ(plugin->standardError(), "");
		if (HasFailure())
			std::cerr << vlc.report();
	}

	void appear(const std::string& inAction, const std::string& inContext, const json& inSettings = json::object())
	{
		host.sendText(keyEvent("willAppear", inAction, inContext, "DEVICE-1", {{"settings", inSettings}}));
	}

	void press(const std::string& inAction, const std::string& inContext, const json& inSettings = json::object())
	{
		deck.press(inAction, inContext, {{"settings", inSettings}});
	}

	VlcStatus vlcStatusNow()
	{
		return waitForStatus(client, [](const VlcStatus&) { return true; });
	}

	VlcStatus waitForVlc(const std::function<bool(const VlcStatus&)>& inWanted)
	{
		return waitForStatus(client, inWanted, 10s);
	}

	// True once a frame from inFrom on is exactly inFrame.
	bool keyShows(const std::string& inFrame, std::size_t inFrom)
	{
		return deck.waitFor(inFrame, inFrom, kKeyWait).has_value();
	}

	// The titles that arrive for the key within inTime, in order.
	// The titles that the key with this context is sent from now on, once there are inCount of
	// them or the time is up.
	std::vector<std::string> nextTitles(const std::string& inContext, std::size_t inCount, std::chrono::milliseconds inTime)
	{
		const std::size_t from = deck.mark();
		const auto deadline = std::chrono::steady_clock::now() + inTime;
		std::vector<std::string> titles;
		for (;;)
		{
			titles.clear();
			const std::vector<std::string> frames = host.frames();
			for (std::size_t i = from; i < frames.size(); ++i)
			{
				const json frame = json::parse(frames[i]);
				if (frame.value("event", "") == "setTitle" && frame.value("context", "") == inContext)
					titles.push_back(frame["payload"].value("title", ""));
			}
			if (titles.size() >= inCount || std::chrono::steady_clock::now() > deadline)
				return titles;
			std::this_thread::sleep_for(100ms);
		}
	}

	RealVlc vlc;
	VlcConnectionManager client;
	StreamDeckHost host;
	DeckScript deck{host, "DEVICE-1"};
	std::unique_ptr<ChildProcess> plugin;
};

// The playlist's keys: VLC's playlist ends with the item of two audio tracks and subtitles.
class PlaylistKeysWithVlcTest : public KeyActionsWithVlcTest
{
protected:
	PlaylistKeysWithVlcTest() : KeyActionsWithVlcTest(RealVlc::Playlist::TonesAndTracksItem) {}

	// The playlist as VLC has it now.
	VlcPlaylist playlist()
	{
		VlcPlaylist read;
		VlcConnectionManager::Failure failure;
		EXPECT_TRUE(client.readPlaylist(read, failure)) << failure.logMessage;
		return read;
	}

	// VLC plays the item of two audio tracks and subtitles, and lists its tracks: its id, or -1.
	int playTracksItem()
	{
		const VlcPlaylist list = playlist();
		const VlcPlaylistItem* item = list.firstNamed("Two Voices");
		json result;
		if (item == nullptr || !client.sendPlayItem(item->id, result))
			return -1;
		const int id = item->id;
		waitForVlc([id](const VlcStatus& s) { return s.currentPlaylistId() == id && s.tracks().size() == 3; });
		return id;
	}
};
}

// The chapter and aspect ratio controls: VLC's playlist ends with a video of three chapters,
// which each test plays and pauses at its first chapter, so that its chapter holds still.
class ChapterKeysWithVlcTest : public KeyActionsWithVlcTest
{
protected:
	ChapterKeysWithVlcTest() : KeyActionsWithVlcTest(RealVlc::Playlist::TonesAndChaptersItem) {}

	void SetUp() override
	{
		KeyActionsWithVlcTest::SetUp();
		if (HasFatalFailure())
			return;
		VlcPlaylist list;
		VlcConnectionManager::Failure failure;
		ASSERT_TRUE(client.readPlaylist(list, failure)) << failure.logMessage;
		const VlcPlaylistItem* item = list.firstNamed("Three Chapters");
		ASSERT_NE(item, nullptr);
		json result;
		ASSERT_TRUE(client.sendPlayItem(item->id, result)) << result;
		const int id = item->id;
		ASSERT_EQ(waitForVlc([id](const VlcStatus& s) {
			          return s.currentPlaylistId() == id && s.chapterCount() == 3 && !s.aspectRatio().empty();
		          }).chapterCount(),
		          3);
		ASSERT_TRUE(client.sendForcePause(result)) << result;
		ASSERT_TRUE(client.sendChapter(0, result)) << result;
		ASSERT_EQ(waitForVlc([](const VlcStatus& s) { return s.playState() == Paused && s.chapter() == 0; }).chapter(), 0);
	}
};

TEST_F(KeyActionsWithVlcTest, TheModeKeysToggleVlcsModesAndShowThem)
{
	struct Case
	{
		const char* action;
		bool (VlcStatus::*mode)() const;
	};
	// VLC runs with its playlist looping; repeat on turns loop off, and VLC shows that too.
	const Case cases[] = {
		{kShuffle, &VlcStatus::random},
		{kLoop, &VlcStatus::loop},
		{kRepeat, &VlcStatus::repeat},
	};
	for (const Case& c : cases)
	{
		const std::string context = std::string(c.action) + "-key";
		appear(c.action, context);
		const bool before = (vlcStatusNow().*c.mode)();
		ASSERT_TRUE(keyShows(setState(context, before ? 1 : 0), 0)) << c.action;
		for (const bool wanted : {!before, before})
		{
			const std::size_t from = deck.mark();
			press(c.action, context);
			const VlcStatus status = waitForVlc([&](const VlcStatus& s) { return (s.*c.mode)() == wanted; });
			EXPECT_EQ((status.*c.mode)(), wanted) << c.action;
			EXPECT_TRUE(keyShows(setState(context, wanted ? 1 : 0), from)) << c.action << " " << wanted;
		}
	}
}

TEST_F(KeyActionsWithVlcTest, StopStopsVlc)
{
	appear(kStop, "stop");
	press(kStop, "stop");
	EXPECT_EQ(waitForVlc([](const VlcStatus& s) { return s.playState() == Stopped; }).playState(), Stopped);
}

TEST_F(KeyActionsWithVlcTest, TheSeekKeysMoveByTheirSeconds)
{
	// Paused at the start, so that the time holds still.
	json result;
	ASSERT_TRUE(client.sendPause(result)) << result;
	ASSERT_EQ(waitForVlc([](const VlcStatus& s) { return s.playState() == Paused; }).playState(), Paused);
	ASSERT_TRUE(client.sendGetRequest("/requests/status.json?command=seek&val=0", result)) << result;
	const VlcStatus start = waitForVlc([](const VlcStatus& s) { return s.playState() == Paused && s.time() == 0; });
	ASSERT_EQ(start.time(), 0);
	const json nine = {{"seconds", 9}};
	const json fortyFive = {{"seconds", 45}};
	appear(kSeekForward, "forward", nine);
	appear(kSeekBack, "back");
	appear(kTime, "time");

	struct Step
	{
		const char* action;
		const char* context;
		json settings;
		double time;
		const char* title;
	};
	const Step steps[] = {
		{kSeekForward, "forward", nine, 9, "0:09"},
		{kSeekForward, "forward", nine, 18, "0:18"},
		{kSeekBack, "back", json::object(), 8, "0:08"},
		// Far into the sample, which is a minute or more long: still the same item.
		{kSeekForward, "forward", fortyFive, 53, "0:53"},
	};
	for (const Step& step : steps)
	{
		const std::size_t from = deck.mark();
		press(step.action, step.context, step.settings);
		const VlcStatus moved = waitForVlc([&](const VlcStatus& s) { return s.time() == step.time; });
		EXPECT_EQ(moved.time(), step.time);
		EXPECT_EQ(moved.currentPlaylistId(), start.currentPlaylistId()) << step.title;
		EXPECT_TRUE(keyShows(setTitle("time", step.title), from)) << step.title;
	}
}

TEST_F(KeyActionsWithVlcTest, TheTimeKeyCountsEverySecondBetweenPolls)
{
	appear(kTime, "time");
	ASSERT_TRUE(deck.waitFor(
	    [](const std::string& frame) { return json::parse(frame).value("event", "") == "setTitle"; }, 0, kKeyWait));
	// Polls come every 3 seconds, so a poll alone moves the key by two seconds or more; between
	// them the key counts on by itself, one second a step. How fast it moves is VLC's playing
	// time, which a loaded machine slows: the key may hold a second until VLC catches up, or
	// skip one, but it never counts backwards nor shows a time twice.
	const std::vector<std::string> titles = nextTitles("time", 4, 30s);
	ASSERT_EQ(titles.size(), 4u) << ::testing::PrintToString(titles) << ::testing::PrintToString(host.frames());
	const auto seconds = [](const std::string& inTitle) {
		const std::size_t colon = inTitle.find(':');
		return colon == std::string::npos ? -1 : std::stoi(inTitle.substr(0, colon)) * 60 + std::stoi(inTitle.substr(colon + 1));
	};
	int stepsOfASecond = 0;
	for (std::size_t i = 1; i < titles.size(); ++i)
	{
		EXPECT_GT(seconds(titles[i]), seconds(titles[i - 1])) << ::testing::PrintToString(titles);
		stepsOfASecond += seconds(titles[i]) - seconds(titles[i - 1]) == 1;
	}
	EXPECT_GE(stepsOfASecond, 1) << "only polls moved the key: " << ::testing::PrintToString(titles);
}

TEST_F(KeyActionsWithVlcTest, MuteSetsTheVolumeToNothingAndGivesItBack)
{
	// With no sound card VLC reports 0 until a volume is set.
	json result;
	ASSERT_TRUE(client.sendVolume(192, result)) << result;
	ASSERT_EQ(waitForVlc([](const VlcStatus& s) { return s.volume() == 192; }).volume(), 192);
	appear(kMute, "mute");
	ASSERT_TRUE(keyShows(setTitle("mute", "75 %"), 0));

	std::size_t from = deck.mark();
	press(kMute, "mute");
	EXPECT_EQ(waitForVlc([](const VlcStatus& s) { return s.volume() == 0; }).volume(), 0);
	EXPECT_TRUE(keyShows(setState("mute", 1), from));
	EXPECT_TRUE(keyShows(setTitle("mute", "0 %"), from));

	from = deck.mark();
	press(kMute, "mute");
	EXPECT_EQ(waitForVlc([](const VlcStatus& s) { return s.volume() == 192; }).volume(), 192);
	EXPECT_TRUE(keyShows(setState("mute", 0), from));
	EXPECT_TRUE(keyShows(setTitle("mute", "75 %"), from));
}

TEST_F(KeyActionsWithVlcTest, TheSpeedKeyStepsAlongVlcsLadder)
{
	appear(kSpeed, "speed");
	ASSERT_TRUE(keyShows(setTitle("speed", "1\xC3\x97"), 0));
	struct Step
	{
		const char* step;
		double rate;
		const char* title;
	};
	const Step steps[] = {
		{"faster", 1.5, "1.5\xC3\x97"},
		{"faster", 2, "2\xC3\x97"},
		{"normal", 1, "1\xC3\x97"},
		{"slower", 2.0 / 3, "0.67\xC3\x97"},
	};
	for (const Step& s : steps)
	{
		const std::size_t from = deck.mark();
		press(kSpeed, "speed", {{"step", s.step}});
		const VlcStatus status = waitForVlc([&](const VlcStatus& v) { return std::abs(v.rate() - s.rate) < 0.01; });
		EXPECT_NEAR(status.rate(), s.rate, 0.01) << s.step;
		EXPECT_TRUE(keyShows(setTitle("speed", s.title), from)) << s.step;
	}
}

// VLC runs without video here, so the hotkey is one that shows in its status: a fine step of
// the rate. The speed key beside it shows the new rate from the same answer.
TEST_F(KeyActionsWithVlcTest, TheHotkeyKeySendsItsHotkeyAndShowsItsName)
{
	const json settings = {{"hotkey", "rate-faster-fine"}};
	appear(kHotkey, "hotkey", settings);
	appear(kSpeed, "speed");
	ASSERT_TRUE(keyShows(setTitle("hotkey", "Faster (fine)"), 0));
	const std::size_t from = deck.mark();
	press(kHotkey, "hotkey", settings);
	const VlcStatus status = waitForVlc([](const VlcStatus& s) { return s.rate() > 1.05; });
	EXPECT_NEAR(status.rate(), 1.1, 0.01);
	EXPECT_TRUE(keyShows(setTitle("speed", "1.1\xC3\x97"), from));
}

// Without video VLC has nothing to show full screen: it takes the command and reports
// fullscreen as 0, and the key stays off.
TEST_F(KeyActionsWithVlcTest, TheFullscreenKeyIsTakenAndStaysOffWithoutVideo)
{
	appear(kFullscreen, "fullscreen");
	deck.openInspector(kFullscreen, "fullscreen");  // the state message tells when the press's answer came
	ASSERT_TRUE(keyShows(setState("fullscreen", 0), 0));
	const std::size_t from = deck.mark();
	press(kFullscreen, "fullscreen");
	EXPECT_TRUE(keyShows(stateMessage("fullscreen", kConnected), from));
	EXPECT_FALSE(vlcStatusNow().fullscreen());
	EXPECT_FALSE(deck.waitFor(setState("fullscreen", 1), from, 4s));
}

// VLC takes a cover.png beside a track as its art: the title key with cover art shows it, with
// the title cut to the key and the artist below. The copy is of a track other than the one
// playing, so that its title is new to the key and comes after the play: a copy of the
// playing track would show the title the key already had, sent once when it appeared.
TEST_F(KeyActionsWithVlcTest, TheTitleKeyShowsTheItemsCoverArtAndArtist)
{
	const RealVlc::Track track = vlc.tracks().back();
	ASSERT_FALSE(track.cover);  // its own picture would come before the one beside it
	ASSERT_NE(vlcStatusNow().displayTitle(), track.title);
	// VLC may run as another user: it must be able to read the folder and its files.
	TemporaryFolder temporary("vsd-title-art");
	ASSERT_TRUE(temporary.made());
	const std::string folder = temporary.path().string();
	const auto readable = std::filesystem::perms::others_read | std::filesystem::perms::group_read;
	std::filesystem::permissions(folder, readable | std::filesystem::perms::others_exec |
	                                         std::filesystem::perms::group_exec,
	                             std::filesystem::perm_options::add);
	const std::string cover = TestImages::png(300, 300);
	std::ofstream(folder + "/cover.png", std::ios::binary) << cover;
	std::filesystem::copy_file(track.path, folder + "/covered.flac");
	for (const char* file : {"/cover.png", "/covered.flac"})
		std::filesystem::permissions(folder + file, readable, std::filesystem::perm_options::add);

	appear(kTitle, "title", {{"coverArt", true}, {"artist", true}});
	const std::size_t from = deck.mark();
	json result;
	ASSERT_TRUE(client.sendPlayMedia(folder + "/covered.flac", result)) << result;
	const std::string artworkUrl = "file://" + folder + "/cover.png";
	const VlcStatus status = waitForVlc([&](const VlcStatus& s) { return s.artworkUrl() == artworkUrl; });
	ASSERT_EQ(status.artworkUrl(), artworkUrl);
	EXPECT_TRUE(keyShows(setImage("title", CoverArt::keyImage(cover, CoverArt::kKeySizeHighDensity)), from));
	EXPECT_TRUE(keyShows(setTitle("title", TitleText::fit(status.displayTitle(), 10) + "\n" +
	                                           TitleText::fit(status.albumArtist(), 10)),
	                     from));
}

TEST_F(PlaylistKeysWithVlcTest, APlaylistItemKeyShowsItsItemPlaysItAndLightsWhileItPlays)
{
	const VlcPlaylist items = playlist();
	ASSERT_GE(items.size(), 3u);
	const std::size_t from = deck.mark();
	appear(kPlaylistItem, "second", {{"position", 2}});
	EXPECT_TRUE(keyShows(setTitle("second", vlc.trackTitles()[1]), from));
	press(kPlaylistItem, "second", {{"position", 2}});
	const int second = items.atPosition(2)->id;
	EXPECT_EQ(waitForVlc([second](const VlcStatus& s) { return s.currentPlaylistId() == second; }).currentPlaylistId(),
	          second);
	EXPECT_TRUE(keyShows(setState("second", 1), from));
}

TEST_F(PlaylistKeysWithVlcTest, AnOpenKeyPlaysAFileByAPathWithSpacesAndAccents)
{
	TemporaryFolder folder("vsd-open");
	const std::string path = RealVlc::copyOfTracksItem(folder, "Deux voix, été #2.mka");
	const json settings = {{"media", path}};
	const std::size_t from = deck.mark();
	appear(kOpen, "open", settings);
	press(kOpen, "open", settings);
	EXPECT_EQ(waitForVlc([](const VlcStatus& s) { return s.fileName() == "Deux voix, été #2.mka"; }).fileName(),
	          "Deux voix, été #2.mka");
	EXPECT_TRUE(keyShows(setState("open", 1), from));
	EXPECT_TRUE(keyShows(setTitle("open", "Two Voices"), from));
}

// "Add as subtitle to what plays": VLC lists the file as one more subtitle stream of the item.
TEST_F(PlaylistKeysWithVlcTest, AnOpenKeyAddsItsFileAsASubtitleOfTheItemThatPlays)
{
	const int id = playTracksItem();
	ASSERT_GE(id, 0);
	TemporaryFolder folder("vsd-subtitle");
	RealVlc::copyOfTracksItem(folder, "opens-the-folder.mka");
	const std::string path = (folder.path() / "Deux voix, été #2.srt").string();
	std::ofstream(path) << "1\n00:00:00,000 --> 00:10:00,000\nBonjour\n";
	std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
	                                       std::filesystem::perms::others_read | std::filesystem::perms::group_read);
	const json settings = {{"media", path}, {"subtitle", true}};
	appear(kOpen, "subtitle", settings);
	press(kOpen, "subtitle", settings);
	const auto subtitles = [](const VlcStatus& s) {
		return std::count_if(s.tracks().begin(), s.tracks().end(),
		                     [](const VlcTrack& t) { return t.type == VlcTrackType::Subtitle; });
	};
	EXPECT_EQ(subtitles(waitForVlc([&](const VlcStatus& s) { return subtitles(s) == 2; })), 2);
	EXPECT_EQ(vlcStatusNow().currentPlaylistId(), id) << "the item plays on";
	EXPECT_EQ(playlist().size(), 4u) << "and nothing joins the playlist";
}

// A radio key pressed again and again: VLC plays the one item the first press added, and the
// key stays lit, each press answered.
TEST_F(PlaylistKeysWithVlcTest, AnOpenKeyPressedThreeTimesPlaysOneItemAndIsLitEachTime)
{
	TemporaryFolder folder("vsd-open-again");
	const std::string path = RealVlc::copyOfTracksItem(folder, "Radio again.mka");
	const std::string mrl = VlcMrl::fromMedia(path);
	const json settings = {{"media", path}};
	const std::size_t itemsBefore = playlist().size();
	appear(kOpen, "open", settings);
	deck.openInspector(kOpen, "open");  // the state message tells when a press's answer came
	// The key's last state among the frames so far: lit or not.
	const auto lastState = [&]() {
		std::optional<int> state;
		for (const std::string& frame : host.frames())
		{
			const json parsed = json::parse(frame);
			if (parsed.value("event", "") == "setState" && parsed.value("context", "") == "open")
				state = parsed["payload"].value("state", -1);
		}
		return state;
	};
	for (int pressed = 1; pressed <= 3; ++pressed)
	{
		const std::size_t from = deck.mark();
		press(kOpen, "open", settings);
		EXPECT_TRUE(keyShows(stateMessage("open", kConnected), from)) << "press " << pressed << " answered";
		EXPECT_EQ(waitForVlc([](const VlcStatus& s) {
			          return s.fileName() == "Radio again.mka" && s.playState() == Playing;
		          }).fileName(),
		          "Radio again.mka")
		    << "press " << pressed;
		if (pressed == 1)
		{
			EXPECT_TRUE(keyShows(setState("open", 1), from));
		}
		EXPECT_EQ(lastState(), std::optional<int>(1)) << "press " << pressed;
		const VlcPlaylist items = playlist();
		std::size_t copies = 0;
		for (const VlcPlaylistItem& item : items.items())
			copies += VlcMrl::sameMedia(mrl, item.uri) ? 1 : 0;
		EXPECT_EQ(copies, 1u) << "press " << pressed;
		EXPECT_EQ(items.size(), itemsBefore + 1) << "press " << pressed;
	}
	EXPECT_TRUE(keyShows(setTitle("open", "Two Voices"), 0));
}

TEST_F(PlaylistKeysWithVlcTest, TheTrackKeysMoveToTheNextAudioTrackAndTurnSubtitlesOnAndOff)
{
	const int id = playTracksItem();
	ASSERT_GE(id, 0);
	const std::size_t from = deck.mark();
	appear(kAudioTrack, "audio");
	appear(kSubtitleTrack, "subtitles");
	EXPECT_TRUE(keyShows(setTitle("audio", "English"), from));
	EXPECT_TRUE(keyShows(setTitle("subtitles", "Off"), from));
	press(kAudioTrack, "audio");
	EXPECT_TRUE(keyShows(setTitle("audio", "French"), from));
	press(kSubtitleTrack, "subtitles");
	EXPECT_TRUE(keyShows(setTitle("subtitles", "English"), from));
	const std::size_t on = deck.mark();
	press(kSubtitleTrack, "subtitles");
	EXPECT_TRUE(keyShows(setTitle("subtitles", "Off"), on));
	EXPECT_EQ(vlcStatusNow().currentPlaylistId(), id);
	EXPECT_EQ(vlcStatusNow().playState(), Playing);
}

TEST_F(PlaylistKeysWithVlcTest, ThePlaylistDialBrowsesWithoutPlayingAndPlaysTheItemOnAPress)
{
	const VlcPlaylist items = playlist();
	ASSERT_GE(items.size(), 3u);
	const VlcStatus before = waitForVlc([](const VlcStatus& s) { return s.currentPlaylistId() >= 0; });
	const std::size_t playing = items.positionOf(before.currentPlaylistId());
	ASSERT_GT(playing, 0u);
	const std::size_t next = playing % items.size() + 1;
	const std::string count = " / " + std::to_string(items.size());
	const std::size_t from = deck.mark();
	appear(kPlaylistDial, "list");
	ASSERT_TRUE(deck.waitFor(
	    [&](const std::string& inFrame) { return inFrame.find(std::to_string(playing) + count) != std::string::npos; },
	    from, kKeyWait));
	const std::size_t turned = deck.mark();
	host.sendText(keyEvent("dialRotate", kPlaylistDial, "list", "DEVICE-1", dialPayload({{"ticks", 1}})));
	EXPECT_TRUE(deck.waitFor([&](const std::string& inFrame) {
		return inFrame.find(std::to_string(next) + count) != std::string::npos;
	}, turned, kKeyWait));
	EXPECT_EQ(vlcStatusNow().currentPlaylistId(), before.currentPlaylistId()) << "a turn plays nothing";
	host.sendText(keyEvent("dialDown", kPlaylistDial, "list", "DEVICE-1", dialPayload()));
	const int wanted = items.atPosition(static_cast<long long>(next))->id;
	EXPECT_EQ(waitForVlc([wanted](const VlcStatus& s) { return s.currentPlaylistId() == wanted; }).currentPlaylistId(),
	          wanted);
}

TEST_F(PlaylistKeysWithVlcTest, TheTrackDialTurnsToTheSecondAudioTrackAndChoosesItOnAPress)
{
	const int id = playTracksItem();
	ASSERT_GE(id, 0);
	const auto strip = [](const std::string& inTitle, const std::string& inValue, int inBar) {
		return setFeedback("tracks", {{"indicator", {{"value", inBar}}}, {"title", inTitle}, {"value", inValue}});
	};
	const std::size_t from = deck.mark();
	appear(kAudioTrack, "audio");
	host.sendText(keyEvent("willAppear", kTrackDial, "tracks", "DEVICE-1", dialPayload()));
	EXPECT_TRUE(keyShows(strip("English", "1 / 2", 50), from));
	EXPECT_TRUE(keyShows(setTitle("audio", "English"), from));

	const std::size_t turned = deck.mark();
	host.sendText(keyEvent("dialRotate", kTrackDial, "tracks", "DEVICE-1", dialPayload({{"ticks", 1}})));
	EXPECT_TRUE(keyShows(strip("French", "2 / 2", 100), turned));
	host.sendText(keyEvent("dialDown", kTrackDial, "tracks", "DEVICE-1", dialPayload()));
	EXPECT_TRUE(keyShows(setTitle("audio", "French"), turned)) << "the track keys follow the dial's choice";
	EXPECT_EQ(vlcStatusNow().currentPlaylistId(), id);
	EXPECT_EQ(vlcStatusNow().playState(), Playing);
}

TEST_F(KeyActionsWithVlcTest, TheSubtitleDelayKeyMovesVlcsDelayByItsStepAndShowsIt)
{
	const char* const kSubtitleDelay = "com.brisko.vlc.subtitledelay";
	const std::size_t from = deck.mark();
	appear(kSubtitleDelay, "delay", {{"delayStep", 250}});
	EXPECT_TRUE(keyShows(setTitle("delay", "0 s"), from));
	struct Step
	{
		json settings;
		double delay;  // VLC's, after the press
		const char* shown;
	};
	const Step steps[] = {
		{{{"delayStep", 250}}, 0.25, "+0.25 s"},
		{{{"delayStep", 250}}, 0.5, "+0.50 s"},
		{{{"delayStep", "-100"}}, 0.4, "+0.40 s"},
		{{{"reset", true}}, 0, "0 s"},
		{json::object(), 0.1, "+0.10 s"},
	};
	for (const Step& step : steps)
	{
		const std::size_t pressed = deck.mark();
		press(kSubtitleDelay, "delay", step.settings);
		const VlcStatus status =
		    waitForVlc([&](const VlcStatus& s) { return std::fabs(s.subtitleDelay() - step.delay) < 1e-6; });
		EXPECT_NEAR(status.subtitleDelay(), step.delay, 1e-6) << step.settings;
		EXPECT_TRUE(keyShows(setTitle("delay", step.shown), pressed)) << step.settings;
	}
}

TEST_F(ChapterKeysWithVlcTest, TheChapterKeysMoveVlcsChapterAndShowIt)
{
	const char* const kChapter = "com.brisko.vlc.chapter";
	const std::size_t from = deck.mark();
	appear(kChapter, "next");
	appear(kChapter, "previous", {{"direction", "previous"}});
	EXPECT_TRUE(keyShows(setTitle("next", "Chapter 1 / 3"), from));
	struct Press
	{
		const char* context;
		json settings;
		int chapter;  // VLC's, after the press
	};
	const Press presses[] = {
		{"next", json::object(), 1},
		{"next", json::object(), 2},
		{"previous", {{"direction", "previous"}}, 1},
	};
	for (const Press& p : presses)
	{
		const std::size_t pressed = deck.mark();
		press(kChapter, p.context, p.settings);
		const int wanted = p.chapter;
		EXPECT_EQ(waitForVlc([wanted](const VlcStatus& s) { return s.chapter() == wanted; }).chapter(), wanted)
		    << p.context;
		const std::string shown = "Chapter " + std::to_string(wanted + 1) + " / 3";
		EXPECT_TRUE(keyShows(setTitle("next", shown), pressed)) << p.context;
		EXPECT_TRUE(keyShows(setTitle("previous", shown), pressed)) << p.context;
	}
}

TEST_F(ChapterKeysWithVlcTest, TheChapterDialBrowsesWithoutMovingAndPlaysTheChapterOnAPress)
{
	const char* const kChapterDial = "com.brisko.vlc.chapterdial";
	const auto strip = [](const std::string& inValue, int inBar) {
		return setFeedback("chapters", {{"indicator", {{"value", inBar}}}, {"title", "Chapters"}, {"value", inValue}});
	};
	const std::size_t from = deck.mark();
	host.sendText(keyEvent("willAppear", kChapterDial, "chapters", "DEVICE-1", dialPayload()));
	EXPECT_TRUE(keyShows(strip("1 / 3", 33), from));
	const std::size_t turned = deck.mark();
	host.sendText(keyEvent("dialRotate", kChapterDial, "chapters", "DEVICE-1", dialPayload({{"ticks", 2}})));
	EXPECT_TRUE(keyShows(strip("3 / 3", 100), turned));
	EXPECT_EQ(vlcStatusNow().chapter(), 0) << "a turn moves nothing";
	// One more tick, held at the last, starts the browse time again right before the press: the
	// highlight lasts DialActions::kBrowseTime after the last turn, which a slow machine may
	// otherwise spend between the strip and the press.
	host.sendText(keyEvent("dialRotate", kChapterDial, "chapters", "DEVICE-1", dialPayload({{"ticks", 1}})));
	host.sendText(keyEvent("dialDown", kChapterDial, "chapters", "DEVICE-1", dialPayload()));
	EXPECT_EQ(waitForVlc([](const VlcStatus& s) { return s.chapter() == 2; }).chapter(), 2);
}

TEST_F(ChapterKeysWithVlcTest, TheAspectRatioKeySetsItsRatioAndShowsIt)
{
	const char* const kAspectRatio = "com.brisko.vlc.aspectratio";
	const std::size_t from = deck.mark();
	appear(kAspectRatio, "wide", {{"ratio", "221:100"}});
	appear(kAspectRatio, "cycle");
	EXPECT_TRUE(keyShows(setTitle("wide", "2.21:1"), from));
	EXPECT_TRUE(keyShows(setState("wide", 0), from));
	EXPECT_TRUE(keyShows(setTitle("cycle", "Default"), from));

	const std::size_t pressed = deck.mark();
	press(kAspectRatio, "wide", {{"ratio", "221:100"}});
	EXPECT_EQ(waitForVlc([](const VlcStatus& s) { return s.aspectRatio() == "221:100"; }).aspectRatio(), "221:100");
	EXPECT_TRUE(keyShows(setState("wide", 1), pressed));
	EXPECT_TRUE(keyShows(setTitle("cycle", "2.21:1"), pressed));

	// The cycle goes on from VLC's ratio.
	const std::size_t cycled = deck.mark();
	press(kAspectRatio, "cycle");
	EXPECT_EQ(waitForVlc([](const VlcStatus& s) { return s.aspectRatio() == "235:100"; }).aspectRatio(), "235:100");
	EXPECT_TRUE(keyShows(setTitle("cycle", "2.35:1"), cycled));
	EXPECT_TRUE(keyShows(setState("wide", 0), cycled));
}
