#pragma once

#include <memory>
#include <string>
#include <vector>

#include "TemporaryFolder.h"

class ChildProcess;
class VlcConnectionManager;

// A real, headless VLC for end-to-end tests, started through tools/start-vlc.
//
// The constructor picks a free port on 127.0.0.1 and a random password, runs VLC in a
// fresh temporary HOME and waits (bounded) until the web interface answers 200 to that
// password; when the port turns out to be taken, it tries another. VLC plays the sample
// tracks in a loop, first to last. The destructor kills VLC and removes the temporary HOME.
//
//     RealVlc vlc;
//     ASSERT_TRUE(vlc.ready()) << vlc.report();
//     VlcConnectionManager client;
//     vlc.configure(client);            // host, port and password
//     EXPECT_EQ(status.songTitle(), vlc.trackTitles()[0]);
class RealVlc
{
public:
	// What VLC's playlist holds: the sample tracks, and with TracksItem after them the item of
	// tests/data/two-voices.mka (two audio tracks and a subtitle track; see tools/start-vlc), with
	// ChaptersItem the item of tests/data/three-chapters.mkv (a video of three chapters).
	enum class Playlist
	{
		Tones,
		TonesAndTracksItem,
		TonesAndChaptersItem,
	};

	explicit RealVlc(Playlist inPlaylist = Playlist::Tones);
	// On this port with this password, as a VLC that the user starts again: the port is
	// not changed when it is taken.
	RealVlc(std::string inPort, std::string inPassword);
	~RealVlc();

	RealVlc(const RealVlc&) = delete;
	RealVlc& operator=(const RealVlc&) = delete;

	// True once the web interface answered 200 to this instance's password.
	bool ready() const;

	std::string host() const;
	std::string port() const;
	std::string password() const;
	// VLC's process id (the start script's, which VLC replaces); -1 when none runs.
	int pid() const;
	struct Track
	{
		std::string title;
		std::string artist;
		std::string album;
		int seconds = 0;     // the track's length
		std::string path;    // the file's full path
		bool cover = false;  // whether the file carries a cover picture
	};
	// The sample tracks with their tags, in playlist order.
	std::vector<Track> tracks() const;
	std::vector<std::string> trackTitles() const;

	// Copies the tracks item (tests/data/two-voices.mka) into inFolder as inName, and opens the
	// folder to every user (VLC runs as another user under root); gives the copy's path.
	static std::string copyOfTracksItem(const TemporaryFolder& inFolder, const std::string& inName);

	// Gives the client this VLC's host, port and password.
	void configure(VlcConnectionManager& outClient) const;

	// What VLC and the start script printed so far, for failure messages.
	std::string output() const;
	// Whether VLC still runs (else how it ended) and what it printed, earlier failed start-ups
	// included: for a test that failed,
	// to tell a client fault from a VLC that went away.
	//     void TearDown() override { if (HasFailure()) std::cerr << vlc.report(); }
	// VLC 3's web interface has been seen to die of a segmentation fault inside its Lua
	// plugin while it lists a track's stream information just as that track starts (the
	// answer to a "pl_next" is the worst moment): a test that fails that way reports
	// "ended by signal 11" here, a fault of VLC's, not of the client.
	std::string report();

	// Whether VLC has ended by a signal that this fixture did not send: a crash of VLC's own.
	// The first time this is seen (here, in report(), before a start-up's next attempt, or at
	// the latest when the fixture goes) one line goes to standard error, in the test's output:
	//     VLC crashed by signal 11 (Segmentation fault): process 4242, port 40123
	// tools/test counts these lines, and runs a failed test whose VLC crashed once more.
	static constexpr const char* kCrashLine = "VLC crashed by signal ";
	bool crashed();

private:
	RealVlc(std::string inPort, std::string inPassword, Playlist inPlaylist);
	bool start();

	TemporaryFolder mHome;
	std::string mMediaFolder;
	std::string mFixedPort;  // empty: a free port for each attempt
	std::string mPort;
	std::string mPassword;
	std::unique_ptr<ChildProcess> mProcess;
	std::string mEarlierAttempts;  // the reports of start-ups that failed
	bool mReady = false;
	bool mCrashTold = false;  // the crash line of the VLC that runs now went out
	Playlist mPlaylist = Playlist::Tones;
};
