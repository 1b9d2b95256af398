#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "PollUntil.h"
#include "RealVlc.h"
#include "StatusWait.h"
#include "TemporaryFolder.h"
#include "TestPaths.h"
#include "player/VlcConnectionManager.h"
#include "player/VlcMrl.h"
#include "player/VlcPlaylist.h"
#include "player/VlcStatus.h"
#include "player/VlcTracks.h"

using nlohmann::json;

namespace
{
// The playlist's and the tracks' commands against the real VLC.
class VlcPlaylistCommandsTest : public testing::Test
{
protected:
	explicit VlcPlaylistCommandsTest(RealVlc::Playlist inPlaylist = RealVlc::Playlist::Tones) : vlc(inPlaylist) {}

	void SetUp() override
	{
		ASSERT_TRUE(vlc.ready()) << vlc.report();
		vlc.configure(client);
		ASSERT_EQ(waitForStatus(client, [](const VlcStatus& s) { return s.playState() == Playing; }).playState(),
		          Playing);
	}

	void TearDown() override
	{
		if (HasFailure())
			std::cerr << vlc.report();
	}

	void expectTaken(bool inSent, const json& inResult)
	{
		EXPECT_TRUE(inSent) << inResult;
		EXPECT_TRUE(inResult.contains("state")) << inResult;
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

	RealVlc vlc;
	VlcConnectionManager client;
};

// A copy of the tracks item at a path with spaces and letters beyond ASCII, in a folder
// that VLC (which runs as another user under root) can read.
class MediaCopy
{
public:
	MediaCopy() : mFolder("vsd-media")
	{
		std::filesystem::permissions(mFolder.path(), std::filesystem::perms::owner_all |
		                                                 std::filesystem::perms::group_read |
		                                                 std::filesystem::perms::group_exec |
		                                                 std::filesystem::perms::others_read |
		                                                 std::filesystem::perms::others_exec);
		mPath = (mFolder.path() / "Deux voix, été & co #1.mka").string();
		std::filesystem::copy_file(TestPaths::sourceDir() + "/tests/data/two-voices.mka", mPath);
	}
	const std::string& path() const { return mPath; }

private:
	TemporaryFolder mFolder;
	std::string mPath;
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
	const MediaCopy media;
	json result;
	expectTaken(client.sendPlayMedia(media.path(), result), result);
	const VlcStatus status = waitForStatus(client, [](const VlcStatus& s) {
		return s.songTitle() == "Two Voices" && s.playState() == Playing;
	});
	EXPECT_EQ(status.songTitle(), "Two Voices");
	EXPECT_EQ(status.fileName(), "Deux voix, été & co #1.mka");

	const VlcPlaylist items = playlistOf(vlc.tracks().size() + 1);
	const VlcPlaylistItem* opened = items.firstWithMrl(VlcMrl::fromMedia(media.path()));
	ASSERT_NE(opened, nullptr) << "the item's uri names the file";
	EXPECT_EQ(opened->id, status.currentPlaylistId());
	EXPECT_TRUE(opened->current);
}

TEST_F(VlcPlaylistCommandsTest, EnqueuedMediaJoinTheEndOfThePlaylistWithoutPlaying)
{
	const VlcStatus before = waitForStatus(client, [](const VlcStatus& s) { return s.currentPlaylistId() >= 0; });
	const MediaCopy media;
	json result;
	expectTaken(client.sendEnqueueMedia(media.path(), result), result);
	// A stream's URL is kept as it is; nothing needs to answer it while it waits in the playlist.
	expectTaken(client.sendEnqueueMedia("http://127.0.0.1:9/radio?station=1&x=a+b", result), result);
	const VlcPlaylist items = playlistOf(vlc.tracks().size() + 2);
	ASSERT_EQ(items.size(), vlc.tracks().size() + 2);
	EXPECT_TRUE(VlcMrl::sameMedia(items.items()[items.size() - 2].uri, VlcMrl::fromMedia(media.path())))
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
