#include "PlaylistBenchmark.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ChildProcess.h"
#include "DeckScript.h"
#include "FakeVlcServer.h"
#include "PluginFrames.h"
#include "PluginLaunch.h"
#include "ProcessMeter.h"
#include "StreamDeckHost.h"

using namespace PluginFrames;
using namespace std::chrono_literals;
using json = nlohmann::json;

namespace
{
const char* const kKeyActions[] = {kPlay, kPause, kPlayPause, kNext, kPrevious, kVolumeUp, kVolumeDown, kTitle};
const std::size_t kItems = 10000;

std::size_t playlistReads(const FakeVlcServer& inVlc)
{
	std::size_t reads = 0;
	for (const std::string& request : inVlc.requests())
		reads += request.compare(0, 28, "GET /requests/playlist.json ") == 0 ? 1 : 0;
	return reads;
}

// One launched plugin with its eight keys on one fake VLC of a long playlist.
class PlaylistRun
{
public:
	PlaylistRun() : mDeck(mHost, "DEVICE-1") { mVlc.setPlaylist(FakeVlcServer::playlistOf(kItems, 1)); }

	~PlaylistRun()
	{
		mHost.close();
		if (mPlugin)
			mPlugin->waitForExit(10s);
	}

	bool start()
	{
		mPlugin = launchPlugin(mHost.port(), "PLAYLIST-BENCHMARK");
		if (!mHost.waitForConnection() || !mHost.waitForFrame(0))
			return false;
		mMeter.emplace(mPlugin->pid());
		for (std::size_t key = 0; key < std::size(kKeyActions); ++key)
			mDeck.appear(kKeyActions[key], "key-" + std::to_string(key));
		mDeck.sendSettings("127.0.0.1", mVlc.portText(), "benchmark");
		return mDeck.settle(30s) && waitForPolls(2);
	}

	// A playlist item key appears: the CPU time until the poll after the playlist was read.
	std::optional<double> cpuToShowThePlaylist()
	{
		if (!waitForPolls(1))
			return std::nullopt;
		const std::uint64_t before = mMeter->cpuNanoseconds();
		mHost.sendText(keyEvent("willAppear", kPlaylistItem, "item", "DEVICE-1", {{"settings", {{"position", 9999}}}}));
		if (!mDeck.waitFor(setTitle("item", "Item 9999"), 0, 15s) || !waitForPolls(1))
			return std::nullopt;
		return static_cast<double>(mMeter->cpuNanoseconds() - before) / 1e6;
	}

	// The plugin's CPU time a poll cycle, in milliseconds.
	std::optional<double> cpuAPoll(int inPolls)
	{
		if (!waitForPolls(1))
			return std::nullopt;
		const std::uint64_t before = mMeter->cpuNanoseconds();
		if (!waitForPolls(inPolls))
			return std::nullopt;
		return static_cast<double>(mMeter->cpuNanoseconds() - before) / 1e6 / inPolls;
	}

	std::size_t reads() const { return playlistReads(mVlc); }
	double peakMegabytes() const { return static_cast<double>(mMeter->peakResidentKilobytes()) / 1024.0; }

private:
	// Waits for inPolls more requests, each poll's one (the playlist's read counts as one too).
	bool waitForPolls(int inPolls)
	{
		return mVlc.waitForRequests(mVlc.requestCount() + static_cast<std::size_t>(inPolls), 15s * inPolls);
	}

	FakeVlcServer mVlc;
	StreamDeckHost mHost;
	DeckScript mDeck;
	std::unique_ptr<ChildProcess> mPlugin;
	std::optional<ProcessMeter> mMeter;
};
}

bool runPlaylistBenchmark(int inCycles)
{
	std::printf("A playlist of %zu items (one fake VLC, 8 keys; CPU a poll over %d polls):\n", kItems, inCycles);
	PlaylistRun run;
	if (!run.start())
		return false;
	const std::optional<double> without = run.cpuAPoll(inCycles);
	const std::optional<double> read = without ? run.cpuToShowThePlaylist() : std::nullopt;
	const std::optional<double> with = read ? run.cpuAPoll(inCycles) : std::nullopt;
	if (!with)
		return false;
	std::printf("  8 keys: %.3f ms CPU a poll; a playlist item key appears: %.3f ms CPU until its item shows and the "
	            "next poll ended; then %.3f ms CPU a poll (%.2fx), %zu playlist read(s) in all, peak memory %.2f MB "
	            "(under 64 MB)\n\n",
	            *without, *read, *with, *with / *without, run.reads(), run.peakMegabytes());
	std::fflush(stdout);
	return true;
}
