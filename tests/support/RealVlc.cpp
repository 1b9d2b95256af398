#include "RealVlc.h"

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <thread>
#include <utility>

#include <nlohmann/json.hpp>

#include "ChildProcess.h"
#include "FreePort.h"
#include "TestPaths.h"
#include "player/VlcConnectionManager.h"

namespace
{
constexpr int kAttempts = 3;
constexpr std::chrono::seconds kStartTimeLimit{20};
constexpr std::chrono::milliseconds kPollPause{100};

std::string randomPassword()
{
	std::random_device device;
	std::uniform_int_distribution<int> digit(0, 15);
	std::string password;
	for (int i = 0; i < 24; ++i)
		password += "0123456789abcdef"[digit(device)];
	return password;
}
}

RealVlc::RealVlc(Playlist inPlaylist) : RealVlc("", randomPassword(), inPlaylist)
{
}

RealVlc::RealVlc(std::string inPort, std::string inPassword) : RealVlc(std::move(inPort), std::move(inPassword), Playlist::Tones)
{
}

RealVlc::RealVlc(std::string inPort, std::string inPassword, Playlist inPlaylist)
	: mHome("vsd-vlc"), mMediaFolder(TestPaths::binaryDir() + "/vlc-media"), mFixedPort(std::move(inPort)),
	  mPassword(std::move(inPassword))
{
	mPlaylist = inPlaylist;
	for (int attempt = 0; attempt < kAttempts && !mReady; ++attempt)
		mReady = start();
}

// VLC ends before its HOME goes; a crash of its own is told before it is killed.
RealVlc::~RealVlc()
{
	crashed();
	mProcess.reset();
}

bool RealVlc::crashed()
{
	if (!mProcess || !mProcess->started() || !mProcess->hasExited() || mProcess->terminatingSignal() == 0)
		return false;
	if (!mCrashTold)
	{
		mCrashTold = true;
		const int signal = mProcess->terminatingSignal();
		std::cerr << kCrashLine << signal << " (" << strsignal(signal) << "): process " << mProcess->pid() << ", port "
		          << mPort << std::endl;
	}
	return true;
}

// Starts VLC on a fresh port (or the fixed one) and waits for its web interface. A VLC that finds its port
// taken keeps running without the interface, so only a 200 to our own password counts.
bool RealVlc::start()
{
	if (mProcess)
		mEarlierAttempts += report();
	mProcess.reset();
	mCrashTold = false;
	mPort = mFixedPort.empty() ? freePort() : mFixedPort;
	std::vector<std::string> arguments{"--port", mPort, "--media", mMediaFolder};
	if (mPlaylist == Playlist::TonesAndTracksItem)
		arguments.push_back("--with-tracks");
	if (mPlaylist == Playlist::TonesAndChaptersItem)
		arguments.push_back("--with-chapters");
	mProcess = std::make_unique<ChildProcess>(TestPaths::sourceDir() + "/tools/start-vlc", arguments,
		mHome.path().string(),
		std::vector<std::string>{"HOME=" + mHome.path().string(), "VLC_HTTP_PASSWORD=" + mPassword});
	if (!mHome.made() || !mProcess->started())
		return false;

	VlcConnectionManager client;
	configure(client);
	const auto deadline = std::chrono::steady_clock::now() + kStartTimeLimit;
	while (std::chrono::steady_clock::now() < deadline && !mProcess->hasExited())
	{
		nlohmann::json status;
		if (client.getStatus(status))
			return true;
		std::this_thread::sleep_for(kPollPause);
	}
	return false;
}

bool RealVlc::ready() const
{
	return mReady;
}

std::string RealVlc::host() const
{
	return "127.0.0.1";
}

std::string RealVlc::port() const
{
	return mPort;
}

std::string RealVlc::password() const
{
	return mPassword;
}

int RealVlc::pid() const
{
	return mProcess && mProcess->started() ? static_cast<int>(mProcess->pid()) : -1;
}

std::vector<RealVlc::Track> RealVlc::tracks() const
{
	// One "title|artist|album|seconds|file name|cover" a line.
	std::vector<Track> tracks;
	std::ifstream list(mMediaFolder + "/tracks.txt");
	for (std::string line; std::getline(list, line);)
	{
		std::vector<std::string> fields;
		std::istringstream fieldStream(line);
		for (std::string field; std::getline(fieldStream, field, '|');)
			fields.push_back(field);
		fields.resize(6);
		tracks.push_back({fields[0], fields[1], fields[2], std::atoi(fields[3].c_str()), mMediaFolder + "/" + fields[4],
			fields[5] == "cover"});
	}
	return tracks;
}

std::vector<std::string> RealVlc::trackTitles() const
{
	std::vector<std::string> titles;
	for (const Track& track : tracks())
		titles.push_back(track.title);
	return titles;
}

void RealVlc::configure(VlcConnectionManager& outClient) const
{
	outClient.setHost(host());
	outClient.setPort(mPort);
	outClient.setPassword(mPassword);
}

std::string RealVlc::output() const
{
	if (!mProcess)
		return {};
	return mProcess->standardOutput() + mProcess->standardError();
}

std::string RealVlc::report()
{
	if (!mProcess)
		return mEarlierAttempts + "VLC was not started\n";
	crashed();
	std::string report = mEarlierAttempts + "VLC (process " + std::to_string(mProcess->pid()) + ", port " + mPort + ") ";
	if (!mProcess->started())
		report += "could not be started";
	else if (!mProcess->hasExited())
		report += "still runs";
	else if (mProcess->terminatingSignal() != 0)
		report += "was ended by signal " + std::to_string(mProcess->terminatingSignal()) + " (" +
		          strsignal(mProcess->terminatingSignal()) + ")";
	else
		report += "exited with status " + std::to_string(mProcess->exitStatus());
	return report + "; it printed:\n" + output() + "\n";
}

std::string RealVlc::copyOfTracksItem(const TemporaryFolder& inFolder, const std::string& inName)
{
	namespace fs = std::filesystem;
	fs::permissions(inFolder.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
	                                     fs::perms::others_read | fs::perms::others_exec);
	const fs::path copy = inFolder.path() / inName;
	fs::copy_file(TestPaths::sourceDir() + "/tests/data/two-voices.mka", copy, fs::copy_options::overwrite_existing);
	return copy.string();
}
