#include <chrono>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <thread>

#include <csignal>
#include <gtest/gtest.h>

#include "PollUntil.h"
#include "RealVlc.h"
#include "StatusWait.h"
#include "player/VlcConnectionManager.h"
#include "player/VlcStatus.h"

using nlohmann::json;

namespace
{
class VlcPlayerTest : public testing::Test
{
protected:
	void SetUp() override
	{
		ASSERT_TRUE(vlc.ready()) << vlc.report();
		ASSERT_EQ(vlc.tracks().size(), 3u);
		vlc.configure(client);
		// The first track is playing once its tags have been read.
		const VlcStatus status = waitForStatus(client, [](const VlcStatus& s) {
			return s.playState() == Playing && !s.songTitle().empty();
		});
		ASSERT_EQ(status.playState(), Playing);
		ASSERT_EQ(status.songTitle(), vlc.trackTitles()[0]);
	}

	void TearDown() override
	{
		if (HasFailure())
			std::cerr << vlc.report();
	}

	// Sends one command and checks that it succeeded with a status document.
	void send(bool (VlcConnectionManager::*inCommand)(json&) const)
	{
		json result;
		ASSERT_TRUE((client.*inCommand)(result)) << result;
		ASSERT_TRUE(result.contains("state")) << result;
	}

	RealVlc vlc;
	VlcConnectionManager client;
};
}

TEST_F(VlcPlayerTest, StatusDocumentDecodesIntoTheFirstTrack)
{
	json document;
	ASSERT_TRUE(client.getStatus(document)) << document;
	const VlcStatus status(document);
	const RealVlc::Track first = vlc.tracks()[0];
	EXPECT_EQ(status.songTitle(), first.title);
	EXPECT_EQ(status.albumArtist(), first.artist);
	EXPECT_EQ(status.albumTitle(), first.album);
	EXPECT_EQ(status.playState(), Playing);
	EXPECT_EQ(status.artworkUrl(), "");  // the first sample track carries no cover
}

TEST_F(VlcPlayerTest, NextAndPreviousMoveThroughThePlaylist)
{
	const std::vector<std::string> titles = vlc.trackTitles();
	send(&VlcConnectionManager::sendNext);
	EXPECT_EQ(waitForStatus(client, [&](const VlcStatus& s) { return s.songTitle() == titles[1]; }).songTitle(), titles[1]);
	send(&VlcConnectionManager::sendNext);
	EXPECT_EQ(waitForStatus(client, [&](const VlcStatus& s) { return s.songTitle() == titles[2]; }).songTitle(), titles[2]);
	send(&VlcConnectionManager::sendPrevious);
	EXPECT_EQ(waitForStatus(client, [&](const VlcStatus& s) { return s.songTitle() == titles[1]; }).songTitle(), titles[1]);
}

// The samples are long enough to seek and scrub in, and VLC seeks in them: a step forward
// or a jump moves the time and stays on the track (in a file that VLC cannot seek in, it
// moves on to the next track instead).
TEST_F(VlcPlayerTest, SeekingInASampleMovesTheTimeAndStaysOnTheTrack)
{
	const VlcStatus start = waitForStatus(client, [](const VlcStatus& s) { return s.length() > 0; });
	ASSERT_EQ(start.length(), vlc.tracks()[0].seconds);
	ASSERT_GE(start.length(), 60);
	struct Step
	{
		int seconds;
		bool jump;  // to the time, not by it
		double earliest;
	};
	for (const Step& step : {Step{30, false, start.time() + 30}, Step{45, true, 45},
	                         Step{-20, false, 25}, Step{5, true, 5}})
	{
		json result;
		ASSERT_TRUE(step.jump ? client.sendSeekTo(step.seconds, result) : client.sendSeek(step.seconds, result)) << result;
		const VlcStatus moved = waitForStatus(client, [&](const VlcStatus& s) {
			return s.time() >= step.earliest && s.time() < step.earliest + 5;
		});
		EXPECT_GE(moved.time(), step.earliest) << step.seconds;
		EXPECT_LT(moved.time(), step.earliest + 5) << step.seconds;
		EXPECT_EQ(moved.currentPlaylistId(), start.currentPlaylistId()) << step.seconds;
		EXPECT_EQ(moved.songTitle(), vlc.trackTitles()[0]) << step.seconds;
	}
}

// One sample carries a cover picture of its own, which VLC serves under /art.
TEST_F(VlcPlayerTest, TheSampleWithACoverHasItServed)
{
	const std::vector<RealVlc::Track> tracks = vlc.tracks();
	std::size_t covered = 0;
	while (covered < tracks.size() && !tracks[covered].cover)
		++covered;
	ASSERT_LT(covered, tracks.size());
	for (std::size_t i = 0; i < covered; ++i)
		send(&VlcConnectionManager::sendNext);
	// VLC first names an embedded picture "attachment://", which "/art" answers with 404, and
	// names the file once it has written the picture to its art cache: "/art" serves files.
	const auto servesArt = [](const VlcStatus& s) { return s.artworkUrl().rfind("file://", 0) == 0; };
	const VlcStatus status = waitForStatus(client, [&](const VlcStatus& s) {
		return s.songTitle() == tracks[covered].title && servesArt(s);
	});
	ASSERT_EQ(status.songTitle(), tracks[covered].title);
	ASSERT_TRUE(servesArt(status)) << status.artworkUrl();
	std::string bytes;
	json result;
	ASSERT_TRUE(client.getArt(bytes, result)) << result;
	EXPECT_EQ(bytes.rfind("\x89PNG\r\n\x1a\n", 0), 0u) << bytes.size() << " bytes";
}

TEST_F(VlcPlayerTest, VolumeStepsByTenAndCanBeSetOutright)
{
	const int before = waitForStatus(client, [](const VlcStatus&) { return true; }).volume();
	send(&VlcConnectionManager::sendVolumeUp);
	EXPECT_EQ(waitForStatus(client, [&](const VlcStatus& s) { return s.volume() == before + 10; }).volume(), before + 10);
	send(&VlcConnectionManager::sendVolumeDown);
	send(&VlcConnectionManager::sendVolumeDown);
	EXPECT_EQ(waitForStatus(client, [&](const VlcStatus& s) { return s.volume() == before - 10; }).volume(), before - 10);

	json result;
	ASSERT_TRUE(client.sendVolume(512, result)) << result;
	EXPECT_EQ(waitForStatus(client, [](const VlcStatus& s) { return s.volume() == 512; }).volume(), 512);
}

TEST_F(VlcPlayerTest, PauseTogglesAndPlayResumes)
{
	const auto isPaused = [](const VlcStatus& s) { return s.playState() == Paused; };
	const auto isPlaying = [](const VlcStatus& s) { return s.playState() == Playing; };
	send(&VlcConnectionManager::sendPause);
	EXPECT_EQ(waitForStatus(client, isPaused).playState(), Paused);
	send(&VlcConnectionManager::sendPause);
	EXPECT_EQ(waitForStatus(client, isPlaying).playState(), Playing);
	send(&VlcConnectionManager::sendPause);
	EXPECT_EQ(waitForStatus(client, isPaused).playState(), Paused);
	send(&VlcConnectionManager::sendPlay);
	EXPECT_EQ(waitForStatus(client, isPlaying).playState(), Playing);
}

TEST_F(VlcPlayerTest, AWrongOrMissingPasswordIsRefusedWithTheAuthenticationReport)
{
	for (const std::string& password : {std::string("wrong"), vlc.password() + "x", std::string()})
	{
		client.setPassword(password);
		json result;
		EXPECT_FALSE(client.sendNext(result)) << password;
		EXPECT_EQ(result, json({{"error", true},
		                        {"message", "Authentication to VLC Server failed."},
		                        {"logMessage", "Authentication to VLC Server failed."},
		                        {"reason", "unauthorized"}}))
			<< password;
	}
	// Nothing of it reached the player.
	vlc.configure(client);
	EXPECT_EQ(waitForStatus(client, [](const VlcStatus&) { return true; }).songTitle(), vlc.trackTitles()[0]);
}

// Every local user can read a process's command line; only its owner reads the environment,
// but VLC has no need of the password there either.
TEST_F(VlcPlayerTest, ThePasswordIsNeitherOnVlcsCommandLineNorInItsEnvironment)
{
	const auto read = [&](const std::string& inFile) {
		std::ifstream stream("/proc/" + std::to_string(vlc.pid()) + "/" + inFile, std::ios::binary);
		return std::string{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
	};
	const std::string commandLine = read("cmdline");
	ASSERT_NE(commandLine.find("--http-port"), std::string::npos) << "not VLC's: " << commandLine;
	EXPECT_EQ(commandLine.find(vlc.password()), std::string::npos) << commandLine;
	const std::string environment = read("environ");
	ASSERT_NE(environment.find("HOME="), std::string::npos);
	EXPECT_EQ(environment.find(vlc.password()), std::string::npos);
}

// A VLC that ends by a signal that its fixture did not send is told as a crash, in one line on
// standard error (caught here, so that the run's count of VLC's crashes leaves it out); one
// that the fixture ends is not.
TEST(RealVlcCrash, AVlcEndedByASignalOfItsOwnIsToldOnceAsACrash)
{
	testing::internal::CaptureStderr();
	std::string report;
	bool ready = false;
	bool crashedAtFirst = true;
	bool crashed = false;
	{
		RealVlc vlc;
		ready = vlc.ready();
		crashedAtFirst = vlc.crashed();
		if (ready && ::kill(vlc.pid(), SIGSEGV) == 0)
			crashed = pollUntil([&]() { return vlc.crashed(); });
		report = vlc.report();
	}
	{
		RealVlc endedByItsFixture;
		ready = ready && endedByItsFixture.ready();
	}
	const std::string told = testing::internal::GetCapturedStderr();
	ASSERT_TRUE(ready) << told;
	EXPECT_FALSE(crashedAtFirst);
	EXPECT_TRUE(crashed) << report;
	EXPECT_NE(report.find("was ended by signal 11"), std::string::npos) << report;
	const std::string line = std::string(RealVlc::kCrashLine) + "11 (Segmentation fault): process ";
	const std::size_t at = told.find(line);
	EXPECT_NE(at, std::string::npos) << told;
	EXPECT_EQ(told.find(RealVlc::kCrashLine, at + 1), std::string::npos) << "told more than once: " << told;
}
