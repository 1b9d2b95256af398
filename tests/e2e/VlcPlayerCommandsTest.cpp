#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RealVlc.h"
#include "StatusWait.h"
#include "TemporaryFolder.h"
#include "TestImages.h"
#include "TestPaths.h"
#include "player/VlcConnectionManager.h"
#include "player/VlcHotkeys.h"
#include "player/VlcStatus.h"
#include "plugin/CoverArt.h"
#include "plugin/RateLadder.h"

using nlohmann::json;

namespace
{
// The commands of the newer keys against the real VLC: each must be taken, and each must
// change what the status then shows.
class VlcPlayerCommandsTest : public testing::Test
{
protected:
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
	expectTaken(client.sendGetRequest("/requests/status.json?command=in_play&input=file://" + folder + "/covered.flac", result),
	            result);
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
