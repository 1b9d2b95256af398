#include <cmath>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "PollUntil.h"
#include "RealVlc.h"
#include "StatusWait.h"
#include "TemporaryFolder.h"
#include "TestImages.h"
#include "TestPaths.h"
#include "player/VlcConnectionManager.h"
#include "player/VlcHotkeys.h"
#include "player/VlcMrl.h"
#include "player/VlcPlaylist.h"
#include "player/VlcStatus.h"
#include "player/VlcTracks.h"
#include "plugin/deck/CoverArt.h"
#include "plugin/controls/RateLadder.h"

using nlohmann::json;

namespace
{
// The commands of the newer keys against the real VLC: each must be taken, and each must
// change what the status then shows.
class VlcPlayerCommandsTest : public testing::Test
{
protected:
	explicit VlcPlayerCommandsTest(RealVlc::Playlist inPlaylist = RealVlc::Playlist::Tones) : vlc(inPlaylist) {}

	void SetUp() override
	{
		ASSERT_TRUE(vlc.ready()) << vlc.report();
		vlc.configure(client);
		ASSERT_EQ(waitForStatus(client, [](const VlcStatus& s) { return s.playState() == Playing && s.length() > 0; })
		              .playState(),
		          Playing);
	}

	void TearDown() override
	{
		if (HasFailure())
			std::cerr << vlc.report();
	}

	// Checks that a command was answered with a status document.
	void expectTaken(bool inSent, const json& inResult)
	{
		EXPECT_TRUE(inSent) << inResult;
		EXPECT_TRUE(inResult.contains("state")) << inResult;
	}

	// Pauses playback and moves it to the start of the track, so that the time holds still.
	VlcStatus pauseAtTheStart()
	{
		json result;
		expectTaken(client.sendPause(result), result);
		waitForStatus(client, [](const VlcStatus& s) { return s.playState() == Paused; });
		expectTaken(client.sendGetRequest("/requests/status.json?command=seek&val=0", result), result);
		return waitForStatus(client, [](const VlcStatus& s) { return s.playState() == Paused && s.time() == 0; });
	}

	RealVlc vlc;
	VlcConnectionManager client;
};
}

TEST_F(VlcPlayerCommandsTest, StopStopsAndPlayStartsAgain)
{
	json result;
	expectTaken(client.sendStop(result), result);
	// VLC may show the stopped state a moment before it lets go of the item.
	const VlcStatus stopped = waitForStatus(
	    client, [](const VlcStatus& s) { return s.playState() == Stopped && s.currentPlaylistId() == -1; });
	EXPECT_EQ(stopped.playState(), Stopped);
	EXPECT_EQ(stopped.currentPlaylistId(), -1);

	expectTaken(client.sendPlay(result), result);
	EXPECT_EQ(waitForStatus(client, [](const VlcStatus& s) { return s.playState() == Playing; }).playState(), Playing);
}

TEST_F(VlcPlayerCommandsTest, RelativeSeeksAndAJumpHotkeyMoveTheTime)
{
	const VlcStatus start = pauseAtTheStart();
	ASSERT_EQ(start.playState(), Paused);
	ASSERT_EQ(start.time(), 0);
	const double from = 0;

	json result;
	expectTaken(client.sendSeek(12, result), result);
	const auto near = [](double inWanted) {
		return [inWanted](const VlcStatus& s) { return std::fabs(s.time() - inWanted) <= 1; };
	};
	EXPECT_NEAR(waitForStatus(client, near(from + 12)).time(), from + 12, 1);

	expectTaken(client.sendSeek(-7, result), result);
	EXPECT_NEAR(waitForStatus(client, near(from + 5)).time(), from + 5, 1);

	// VLC's short jump is 10 seconds; the plus sign of its name must reach VLC as it is.
	expectTaken(client.sendHotkey(VlcHotkey::JumpForwardShort, result), result);
	EXPECT_NEAR(waitForStatus(client, near(from + 15)).time(), from + 15, 1);
	expectTaken(client.sendHotkey(VlcHotkey::JumpBackwardShort, result), result);
	EXPECT_NEAR(waitForStatus(client, near(from + 5)).time(), from + 5, 1);
}

TEST_F(VlcPlayerCommandsTest, LoopRepeatAndRandomToggleTheirFlags)
{
	using Command = bool (VlcConnectionManager::*)(json&) const;
	using Flag = bool (VlcStatus::*)() const;
	struct Case { const char* name; Command command; Flag flag; };
	const Case cases[] = {
		{"random", &VlcConnectionManager::sendRandom, &VlcStatus::random},
		{"loop", &VlcConnectionManager::sendLoop, &VlcStatus::loop},
		{"repeat", &VlcConnectionManager::sendRepeat, &VlcStatus::repeat},
	};
	for (const Case& c : cases)
	{
		const bool before = (waitForStatus(client, [](const VlcStatus&) { return true; }).*c.flag)();
		for (const bool wanted : {!before, before})
		{
			json result;
			expectTaken((client.*c.command)(result), result);
			const VlcStatus status = waitForStatus(client, [&](const VlcStatus& s) { return (s.*c.flag)() == wanted; });
			EXPECT_EQ((status.*c.flag)(), wanted) << c.name;
		}
	}
}

TEST_F(VlcPlayerCommandsTest, TheRateFollowsTheLadder)
{
	for (const double rate : {RateLadder::faster(1.0), RateLadder::slower(RateLadder::slower(1.0)), 1.0 / 3, 1.0})
	{
		json result;
		expectTaken(client.sendRate(rate, result), result);
		// VLC 3 keeps the rate as a whole number of thousandths of its inverse: 1.5 comes back
		// as 1.5015.
		const auto close = [&](const VlcStatus& s) { return std::fabs(s.rate() / rate - 1) < 0.01; };
		const VlcStatus status = waitForStatus(client, close);
		EXPECT_TRUE(close(status)) << status.rate() << " for " << rate;
		EXPECT_EQ(RateLadder::title(status.rate()), RateLadder::title(rate));
	}
}

TEST_F(VlcPlayerCommandsTest, FullscreenAndOtherHotkeysAreTakenWithoutVideo)
{
	json result;
	expectTaken(client.sendFullscreen(result), result);
	for (const VlcHotkey hotkey : {VlcHotkey::NextSubtitleTrack, VlcHotkey::ToggleSubtitles, VlcHotkey::NextAudioTrack,
	                               VlcHotkey::NextChapter, VlcHotkey::AspectRatio})
	{
		expectTaken(client.sendHotkey(hotkey, result), result);
	}
	// Without video there is nothing to show full screen, and playback goes on.
	const VlcStatus status = waitForStatus(client, [](const VlcStatus&) { return true; });
	EXPECT_FALSE(status.fullscreen());
	EXPECT_EQ(status.playState(), Playing);
}

TEST_F(VlcPlayerCommandsTest, ATrackWithoutCoverArtHasNoArt)
{
	std::string bytes = "stale";
	json result;
	EXPECT_FALSE(client.getArt(bytes, result)) << result;
	EXPECT_EQ(bytes, "");
	EXPECT_EQ(result.value("logMessage", ""), "Received Unknown Error from Server: 404") << result;
}

// VLC takes a cover.png beside a track as its art and serves the file's bytes under "/art".
TEST_F(VlcPlayerCommandsTest, TheArtBesideATrackComesBackAsItsBytesAndMakesAKeyImage)
{
	// VLC may run as another user: it must be able to read the folder and its files.
	TemporaryFolder temporary("vsd-art");
	ASSERT_TRUE(temporary.made());
	const std::string folder = temporary.path().string();
	std::filesystem::permissions(folder, std::filesystem::perms::others_read | std::filesystem::perms::others_exec |
	                                         std::filesystem::perms::group_read | std::filesystem::perms::group_exec,
	                             std::filesystem::perm_options::add);
	const std::string cover = TestImages::png(32, 32);
	std::ofstream(folder + "/cover.png", std::ios::binary) << cover;
	ASSERT_FALSE(vlc.tracks()[0].cover);  // its own picture would come before the one beside it
	std::filesystem::copy_file(vlc.tracks()[0].path, folder + "/covered.flac");
	for (const char* file : {"/cover.png", "/covered.flac"})
		std::filesystem::permissions(folder + file, std::filesystem::perms::others_read | std::filesystem::perms::group_read,
		                             std::filesystem::perm_options::add);

	json result;
	expectTaken(client.sendPlayMedia(folder + "/covered.flac", result), result);
	const std::string artworkUrl = "file://" + folder + "/cover.png";
	const VlcStatus status = waitForStatus(client, [&](const VlcStatus& s) { return s.artworkUrl() == artworkUrl; });
	ASSERT_EQ(status.artworkUrl(), artworkUrl);

	std::string bytes;
	ASSERT_TRUE(client.getArt(bytes, result)) << result;
	EXPECT_EQ(bytes, cover);
	ASSERT_TRUE(client.getArtForItem(status.currentPlaylistId(), bytes, result)) << result;
	EXPECT_EQ(bytes, cover);
	EXPECT_EQ(CoverArt::keyImage(bytes, CoverArt::kKeySize).rfind("data:image/png;base64,", 0), 0u);
}

namespace
{
// The playlist's and the tracks' commands against the real VLC.
class VlcPlaylistCommandsTest : public VlcPlayerCommandsTest
{
protected:
	explicit VlcPlaylistCommandsTest(RealVlc::Playlist inPlaylist = RealVlc::Playlist::Tones)
	    : VlcPlayerCommandsTest(inPlaylist)
	{
	}

	VlcPlaylist playlist()
	{
		VlcPlaylist read;
		VlcConnectionManager::Failure failure;
		EXPECT_TRUE(client.readPlaylist(read, failure)) << failure.logMessage;
		return read;
	}

	// Asks VLC every 50 ms until the condition holds; false when the time ran out first.
	template <typename Condition>
	static bool askUntil(Condition inCondition)
	{
		return pollUntil([&] {
			std::this_thread::sleep_for(std::chrono::milliseconds(50));
			return inCondition();
		});
	}

	// The playlist once it holds inSize items.
	VlcPlaylist playlistOf(std::size_t inSize)
	{
		VlcPlaylist read;
		askUntil([&] { return (read = playlist()).size() == inSize; });
		return read;
	}

};

class VlcTrackCommandsTest : public VlcPlaylistCommandsTest
{
protected:
	VlcTrackCommandsTest() : VlcPlaylistCommandsTest(RealVlc::Playlist::TonesAndTracksItem) {}

	// Plays the tracks item, the last of the playlist, and gives its status once VLC lists its streams.
	VlcStatus playTheTracksItem()
	{
		const VlcPlaylist items = playlist();
		const VlcPlaylistItem* item = items.firstNamed("Two Voices");
		EXPECT_NE(item, nullptr);
		if (item == nullptr)
			return {};
		json result;
		expectTaken(client.sendPlayItem(item->id, result), result);
		const int id = item->id;
		return waitForStatus(client, [id](const VlcStatus& s) {
			return s.currentPlaylistId() == id && s.playState() == Playing && s.tracks().size() == 3;
		});
	}
};
}

TEST_F(VlcPlaylistCommandsTest, ThePlaylistListsTheSampleTracksWithTheCurrentOne)
{
	const VlcStatus status = waitForStatus(client, [](const VlcStatus& s) { return s.currentPlaylistId() >= 0; });
	const VlcPlaylist items = playlist();
	ASSERT_EQ(items.size(), vlc.tracks().size());
	for (std::size_t index = 0; index < items.size(); ++index)
	{
		EXPECT_EQ(items.items()[index].name, vlc.tracks()[index].title);
		EXPECT_TRUE(VlcMrl::sameMedia(items.items()[index].uri, VlcMrl::fromMedia(vlc.tracks()[index].path)))
		    << items.items()[index].uri;
		EXPECT_EQ(items.items()[index].duration, vlc.tracks()[index].seconds);
	}
	ASSERT_NE(items.current(), nullptr);
	EXPECT_EQ(items.current()->id, status.currentPlaylistId());
}

TEST_F(VlcPlaylistCommandsTest, PlayItemTwoPlaysTheSecondItem)
{
	const VlcPlaylist items = playlist();
	ASSERT_GE(items.size(), 2u);
	const int second = items.atPosition(2)->id;
	json result;
	expectTaken(client.sendPlayItem(second, result), result);
	const VlcStatus status = waitForStatus(
	    client, [second](const VlcStatus& s) { return s.currentPlaylistId() == second && s.playState() == Playing; });
	EXPECT_EQ(status.currentPlaylistId(), second);
	EXPECT_EQ(status.songTitle(), vlc.tracks()[1].title);
	EXPECT_TRUE(playlist().atPosition(2)->current);
}

// What a key must never ask for: VLC takes an id that names no item, and at times stops (at
// other times it plays on). So a key plays only an item that the playlist it read has.
TEST_F(VlcPlaylistCommandsTest, AnItemThatDoesNotExistIsTakenAndVlcStillAnswers)
{
	json result;
	expectTaken(client.sendPlayItem(999999, result), result);
	const VlcStatus after = waitForStatus(
	    client, [](const VlcStatus& s) { return s.playState() == Stopped || s.playState() == Playing; });
	EXPECT_NE(after.playState(), Unknown);
}

TEST_F(VlcPlaylistCommandsTest, AFileOpenedByAPathWithSpacesAndAccentsPlays)
{
	TemporaryFolder folder("vsd-media");
	const std::string path = RealVlc::copyOfTracksItem(folder, "Deux voix, été & co #1.mka");
	json result;
	expectTaken(client.sendPlayMedia(path, result), result);
	const VlcStatus status = waitForStatus(client, [](const VlcStatus& s) {
		return s.songTitle() == "Two Voices" && s.playState() == Playing;
	});
	EXPECT_EQ(status.songTitle(), "Two Voices");
	EXPECT_EQ(status.fileName(), "Deux voix, été & co #1.mka");

	const VlcPlaylist items = playlistOf(vlc.tracks().size() + 1);
	const VlcPlaylistItem* opened = items.firstWithMrl(VlcMrl::fromMedia(path));
	ASSERT_NE(opened, nullptr) << "the item's uri names the file";
	EXPECT_EQ(opened->id, status.currentPlaylistId());
	EXPECT_TRUE(opened->current);
}

TEST_F(VlcPlaylistCommandsTest, EnqueuedMediaJoinTheEndOfThePlaylistWithoutPlaying)
{
	const VlcStatus before = waitForStatus(client, [](const VlcStatus& s) { return s.currentPlaylistId() >= 0; });
	TemporaryFolder folder("vsd-media");
	const std::string path = RealVlc::copyOfTracksItem(folder, "Deux voix, été & co #1.mka");
	json result;
	expectTaken(client.sendEnqueueMedia(path, result), result);
	// A stream's URL is kept as it is; nothing needs to answer it while it waits in the playlist.
	expectTaken(client.sendEnqueueMedia("http://127.0.0.1:9/radio?station=1&x=a+b", result), result);
	const VlcPlaylist items = playlistOf(vlc.tracks().size() + 2);
	ASSERT_EQ(items.size(), vlc.tracks().size() + 2);
	EXPECT_TRUE(VlcMrl::sameMedia(items.items()[items.size() - 2].uri, VlcMrl::fromMedia(path)))
	    << items.items()[items.size() - 2].uri;
	EXPECT_EQ(items.items().back().uri, "http://127.0.0.1:9/radio?station=1&x=a+b");
	EXPECT_EQ(waitForStatus(client, [](const VlcStatus&) { return true; }).currentPlaylistId(),
	          before.currentPlaylistId());
}

TEST_F(VlcTrackCommandsTest, TheTracksItemListsItsStreams)
{
	const VlcStatus status = playTheTracksItem();
	const std::vector<VlcTrack> audio = VlcTracks::ofType(status.tracks(), VlcTrackType::Audio);
	const std::vector<VlcTrack> subtitles = VlcTracks::ofType(status.tracks(), VlcTrackType::Subtitle);
	ASSERT_EQ(audio.size(), 2u);
	ASSERT_EQ(subtitles.size(), 1u);
	EXPECT_EQ(VlcTracks::label(audio[0]), "English");
	EXPECT_EQ(VlcTracks::label(audio[1]), "French");
	EXPECT_EQ(audio[1].description, "Français");
	EXPECT_EQ(subtitles[0].description, "English subtitles");
}

TEST_F(VlcTrackCommandsTest, TheNextAudioTrackIsDecoded)
{
	const VlcStatus status = playTheTracksItem();
	const std::vector<VlcTrack> audio = VlcTracks::ofType(status.tracks(), VlcTrackType::Audio);
	ASSERT_EQ(audio.size(), 2u);
	// VLC starts with the first audio track; its status does not name the one chosen, but a
	// stream's category gains the decoder's figures once a decoder has played it.
	const int next = VlcTracks::next(audio, audio[0].id, false);
	ASSERT_EQ(next, audio[1].id);
	json result;
	expectTaken(client.sendAudioTrack(next, result), result);
	const std::string category = "Stream " + std::to_string(next);
	EXPECT_TRUE(askUntil([&] {
		json document;
		return client.getStatus(document) &&
		       document["information"]["category"][category].contains("Decoded_channels");
	})) << "the second audio track was never decoded";
	EXPECT_EQ(waitForStatus(client, [](const VlcStatus&) { return true; }).playState(), Playing);
}

TEST_F(VlcTrackCommandsTest, SubtitlesGoOnAndOffAndTheItemPlaysOn)
{
	const VlcStatus status = playTheTracksItem();
	const std::vector<VlcTrack> subtitles = VlcTracks::ofType(status.tracks(), VlcTrackType::Subtitle);
	ASSERT_EQ(subtitles.size(), 1u);
	json result;
	for (const int id : {subtitles[0].id, VlcTracks::kOff, subtitles[0].id})
	{
		expectTaken(client.sendSubtitleTrack(id, result), result);
		const VlcStatus after = waitForStatus(client, [](const VlcStatus&) { return true; });
		EXPECT_EQ(after.currentPlaylistId(), status.currentPlaylistId());
		EXPECT_EQ(after.playState(), Playing);
	}
}
