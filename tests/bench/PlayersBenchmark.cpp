#include "PlayersBenchmark.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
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
using Clock = std::chrono::steady_clock;

namespace
{
const char* const kPlayerActions[] = {kPlay, kPause, kPlayPause, kNext, kPrevious, kVolumeUp, kVolumeDown, kTitle};
const int kKeysAPlayer = 8;

std::string idOf(int inPlayer)
{
	char id[9];
	std::snprintf(id, sizeof id, "%08x", inPlayer);
	return inPlayer == 0 ? "" : id;
}

std::string contextOf(int inPlayer, int inKey)
{
	return "p" + std::to_string(100 + inPlayer) + "-key-" + std::to_string(inKey);
}

double median(std::vector<double> inValues)
{
	if (inValues.empty())
		return 0;
	std::sort(inValues.begin(), inValues.end());
	return inValues[inValues.size() / 2];
}

// One launched plugin with inPlayers fake VLCs, each with its eight keys.
class PlayersRun
{
public:
	explicit PlayersRun(int inPlayers) : mPlayers(inPlayers), mDeck(mHost, "DEVICE-1")
	{
		for (int player = 0; player < inPlayers; ++player)
			mVlcs.push_back(std::make_unique<FakeVlcServer>());
	}

	~PlayersRun()
	{
		mHost.close();
		if (mPlugin)
			mPlugin->waitForExit(10s);
	}

	bool start()
	{
		mPlugin = launchPlugin(mHost.port(), "PLAYERS-BENCHMARK");
		if (!mHost.waitForConnection() || !mHost.waitForFrame(0))
			return false;
		mMeter.emplace(mPlugin->pid());
		json further = json::array();
		for (int player = 1; player < mPlayers; ++player)
			further.push_back({{"id", idOf(player)},
			                   {"name", "Player " + std::to_string(player + 1)},
			                   {"host", "127.0.0.1"},
			                   {"port", mVlcs[player]->portText()},
			                   {"password", "benchmark-" + std::to_string(player)}});
		mDeck.sendSettingsPayload({{"settings",
		                            {{"vlcHost", "127.0.0.1"},
		                             {"vlcPort", mVlcs[0]->portText()},
		                             {"vlcPassword", "benchmark-0"},
		                             {"vlcPlayers", further}}}});
		for (int player = 0; player < mPlayers; ++player)
			for (int key = 0; key < kKeysAPlayer; ++key)
				mHost.sendText(keyEvent("willAppear", kPlayerActions[key], contextOf(player, key), "DEVICE-1",
				                        {{"settings", {{"player", idOf(player)}}}}));
		return mDeck.settle(30s) && waitForCycles(2);
	}

	// Waits until every answering VLC has had inCycles more polls.
	bool waitForCycles(int inCycles)
	{
		std::vector<std::size_t> before;
		for (const auto& vlc : mVlcs)
			before.push_back(vlc->requestCount());
		for (std::size_t player = 0; player < mVlcs.size(); ++player)
			if (!mHung[player] &&
			    !mVlcs[player]->waitForRequests(before[player] + static_cast<std::size_t>(inCycles), 15s * inCycles))
				return false;
		return true;
	}

	// The plugin's CPU time a poll cycle, in milliseconds.
	std::optional<double> cpuAPollCycle(int inCycles)
	{
		if (!waitForCycles(1))
			return std::nullopt;
		const std::uint64_t before = mMeter->cpuNanoseconds();
		if (!waitForCycles(inCycles))
			return std::nullopt;
		return static_cast<double>(mMeter->cpuNanoseconds() - before) / 1e6 / inCycles;
	}

	// The median round trip of presses of a volume key of inPlayer: keyDown to its request at
	// that player's VLC.
	std::optional<double> pressRoundTrip(int inPlayer, int inPresses)
	{
		std::vector<double> trips;
		FakeVlcServer& vlc = *mVlcs[static_cast<std::size_t>(inPlayer)];
		for (int press = 0; press < inPresses; ++press)
		{
			const std::size_t count = vlc.requestCount();
			const Clock::time_point start = Clock::now();
			mHost.sendText(keyEvent("keyDown", kVolumeDown, contextOf(inPlayer, 6), "DEVICE-1",
			                        {{"settings", {{"player", idOf(inPlayer)}}}}));
			if (!vlc.waitForRequests(count + 1, 5s))
				return std::nullopt;
			trips.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
			std::this_thread::sleep_for(50ms);
		}
		return median(trips);
	}

	void hang(int inPlayer)
	{
		mVlcs[static_cast<std::size_t>(inPlayer)]->setMode(FakeVlcServer::Mode::NeverAnswer);
		mHung[static_cast<std::size_t>(inPlayer)] = true;
	}

	double peakMegabytes() const { return static_cast<double>(mMeter->peakResidentKilobytes()) / 1024.0; }

	FakeVlcServer& vlc(int inPlayer) { return *mVlcs[static_cast<std::size_t>(inPlayer)]; }

	// A key of the first player appears: the CPU time until it shows inFrame and the next poll
	// cycle has ended.
	std::optional<double> cpuToShow(const char* inAction, const std::string& inContext, const json& inSettings,
	                                const std::string& inFrame)
	{
		if (!waitForCycles(1))
			return std::nullopt;
		const std::uint64_t before = mMeter->cpuNanoseconds();
		mHost.sendText(keyEvent("willAppear", inAction, inContext, "DEVICE-1", {{"settings", inSettings}}));
		if (!mDeck.waitFor(inFrame, 0, 15s) || !waitForCycles(1))
			return std::nullopt;
		return static_cast<double>(mMeter->cpuNanoseconds() - before) / 1e6;
	}

private:
	const int mPlayers;
	std::vector<std::unique_ptr<FakeVlcServer>> mVlcs;
	std::vector<bool> mHung = std::vector<bool>(16, false);
	StreamDeckHost mHost;
	DeckScript mDeck;
	std::unique_ptr<ChildProcess> mPlugin;
	std::optional<ProcessMeter> mMeter;
};
}

bool runPlayersBenchmark(const std::vector<int>& inPlayers, int inCycles, int inPresses)
{
	std::printf("Several players (fake VLCs, %d keys each; CPU a poll cycle over %d cycles):\n", kKeysAPlayer, inCycles);
	std::optional<double> onePlayer;
	for (const int players : inPlayers)
	{
		PlayersRun run(std::min(players, 16));
		const std::optional<double> cpu = run.start() ? run.cpuAPollCycle(inCycles) : std::nullopt;
		if (!cpu)
			return false;
		if (players == 1)
			onePlayer = cpu;
		// A further player's key when there is one, else the first player's.
		const int pressed = players > 1 ? 1 : 0;
		const std::optional<double> trip = run.pressRoundTrip(pressed, inPresses);
		if (!trip)
			return false;
		std::printf("  %2d players: %.3f ms CPU a poll cycle", players, *cpu);
		if (onePlayer)
			std::printf(" (%.2fx %d times one player's; at most 1x)", *cpu / (players * *onePlayer), players);
		std::printf(", press to request %.2f ms (median)", *trip);
		if (players > 2)
		{
			run.hang(players - 1);
			std::this_thread::sleep_for(3500ms);
			const std::optional<double> hungTrip = run.pressRoundTrip(pressed, inPresses);
			if (!hungTrip)
				return false;
			std::printf(", %.2f ms with one player that never answers", *hungTrip);
			// Every player but the pressed one hangs: the pressed one answers as if alone.
			for (int player = 0; player < players; ++player)
				if (player != pressed)
					run.hang(player);
			std::this_thread::sleep_for(3500ms);
			const std::optional<double> allHungTrip = run.pressRoundTrip(pressed, inPresses);
			if (!allHungTrip)
				return false;
			std::printf(", %.2f ms with %d that never answer", *allHungTrip, players - 1);
		}
		std::printf(", peak memory %.2f MB (under 64 MB)\n", run.peakMegabytes());
		std::fflush(stdout);
	}
	std::printf("\n");
	return true;
}

bool runPlaylistBenchmark(int inCycles)
{
	const std::size_t items = 10000;
	std::printf("A playlist of %zu items (one fake VLC, %d keys; CPU a poll over %d polls):\n", items, kKeysAPlayer,
	            inCycles);
	PlayersRun run(1);
	run.vlc(0).setPlaylist(FakeVlcServer::playlistOf(items, 1));
	const std::optional<double> without = run.start() ? run.cpuAPollCycle(inCycles) : std::nullopt;
	const std::optional<double> read =
	    without ? run.cpuToShow(kPlaylistItem, "item", {{"position", 9999}}, setTitle("item", "Item 9999")) : std::nullopt;
	const std::optional<double> with = read ? run.cpuAPollCycle(inCycles) : std::nullopt;
	if (!with)
		return false;
	std::size_t reads = 0;
	for (const std::string& request : run.vlc(0).requests())
		reads += request.compare(0, 28, "GET /requests/playlist.json ") == 0 ? 1 : 0;
	std::printf("  %d keys: %.3f ms CPU a poll; a playlist item key appears: %.3f ms CPU until its item shows and the "
	            "next poll ended; then %.3f ms CPU a poll (%.2fx), %zu playlist read(s) in all, peak memory %.2f MB "
	            "(under 64 MB)\n\n",
	            kKeysAPlayer, *without, *read, *with, *with / *without, reads, run.peakMegabytes());
	std::fflush(stdout);
	return true;
}
