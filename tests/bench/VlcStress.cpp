// Whether a pattern of the plugin's requests makes VLC crash: each pattern runs against a real
// VLC (tests/support/RealVlc, started as the tests start it) for a bounded time while VLC changes
// tracks again and again, and the count of VLC's crashes is printed for each. All traffic stays
// on 127.0.0.1; every loop stops at its pattern's time.
//
//     build/release/tests/bench/vlc_stress [SECONDS_A_PATTERN] [PATTERN...]
//
// The patterns, each with "next" (pl_next through "/requests/status.json", whose answer is the
// status, at the pace of a quick hand, then the status polls that follow it at 100 and 200 ms, as a
// key press made them before the client sent such commands otherwise) beneath it:
//   next      that alone
//   wake      beside it, connections that carry no bytes and close at once, as the client's
//             wake-up connection does (player/VlcSocket.h), from four threads
//   art       beside it, "/art" of the current item, as the cover keys read it, four threads
//   playlist  beside it, "/requests/playlist.json", as the playlist keys read it, four threads
//   all       wake, art and playlist together
// and, to find which of next's requests VLC falls over:
//   late      pl_next and its status answer, the next poll 1.5 s after it
//   quiet     pl_next through "/requests/browse.json", whose answer reads nothing of the input,
//             the next poll 1.5 s after it
//   quietpolled  pl_next through "/requests/browse.json", the polls at 100 and 200 ms
//   quietthen    pl_next through "/requests/browse.json", a status read as soon as its answer is
//             in, then the polls at 100 and 200 ms
//   client    pl_next as the client sends it (VlcConnectionManager::sendNext: the status, then the
//             command through "/requests/browse.json"), the polls at 100 and 200 ms
// A crashed VLC is started again and the pattern goes on until its time is up. Exits 0 when no
// VLC crashed, 1 when one did.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <nlohmann/json.hpp>

#include "RealVlc.h"
#include "player/VlcConnectionManager.h"
#include "player/VlcPlaylist.h"

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace
{
constexpr int kThreadsAKind = 4;

struct Pattern
{
	const char* name;
	bool wake;
	bool art;
	bool playlist;
	bool quiet;  // the command through browse.json rather than status.json
	bool client;  // the command as the client sends it
	std::vector<std::chrono::milliseconds> polls;  // the pauses before the polls after the command
};

const std::vector<std::chrono::milliseconds> kFollowUps{100ms, 100ms};
const std::vector<std::chrono::milliseconds> kLate{1500ms};
const std::vector<std::chrono::milliseconds> kAtOnceAndFollowUps{0ms, 100ms, 100ms};

const Pattern kPatterns[] = {
	{"next", false, false, false, false, false, kFollowUps},
	{"wake", true, false, false, false, false, kFollowUps},
	{"art", false, true, false, false, false, kFollowUps},
	{"playlist", false, false, true, false, false, kFollowUps},
	{"all", true, true, true, false, false, kFollowUps},
	{"late", false, false, false, false, false, kLate},
	{"quiet", false, false, false, true, false, kLate},
	{"quietpolled", false, false, false, true, false, kFollowUps},
	{"quietthen", false, false, false, true, false, kAtOnceAndFollowUps},
	{"client", false, false, false, false, true, kFollowUps},
};

struct Counts
{
	std::atomic<long> nexts{0};
	std::atomic<long> requests{0};
	std::atomic<long> failures{0};
};

// A connection to VLC's web interface that sends nothing and closes at once.
void bareConnection(const std::string& inPort)
{
	boost::asio::io_context io;
	boost::asio::ip::tcp::socket socket(io);
	boost::system::error_code error;
	socket.connect({boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(std::stoi(inPort))}, error);
	socket.close(error);
}

// Runs inRequest again and again on its own thread, a millisecond apart, until inStop.
std::thread loop(const std::atomic<bool>& inStop, Counts& ioCounts, std::function<bool()> inRequest)
{
	return std::thread([&inStop, &ioCounts, request = std::move(inRequest)]() {
		while (!inStop)
		{
			ioCounts.requests++;
			if (!request())
				ioCounts.failures++;
			std::this_thread::sleep_for(1ms);
		}
	});
}

// One stretch against one VLC, until the deadline or VLC's crash; true when VLC crashed.
bool stretch(RealVlc& ioVlc, const Pattern& inPattern, Clock::time_point inDeadline, Counts& ioCounts)
{
	VlcConnectionManager client;
	ioVlc.configure(client);
	std::atomic<bool> stop{false};
	std::vector<std::thread> threads;
	for (int i = 0; i < kThreadsAKind; ++i)
	{
		if (inPattern.wake)
			threads.push_back(loop(stop, ioCounts, [port = ioVlc.port()]() {
				bareConnection(port);
				return true;
			}));
		if (inPattern.art)
			threads.push_back(loop(stop, ioCounts, [&client]() {
				std::string bytes;
				nlohmann::json result;
				return client.getArt(bytes, result) || result.value("reason", "") == "httpStatus";
			}));
		if (inPattern.playlist)
			threads.push_back(loop(stop, ioCounts, [&client]() {
				VlcPlaylist playlist;
				VlcConnectionManager::Failure failure;
				return client.readPlaylist(playlist, failure);
			}));
	}
	std::mt19937 random(std::random_device{}());
	std::uniform_int_distribution<int> pause(50, 400);
	bool crashed = false;
	while (Clock::now() < inDeadline && !(crashed = ioVlc.crashed()))
	{
		nlohmann::json result;
		ioCounts.nexts++;
		const bool taken = inPattern.client ? client.sendNext(result)
		                   : inPattern.quiet ? client.sendGetRequest("/requests/browse.json?command=pl_next", result)
		                                     : client.sendGetRequest("/requests/status.json?command=pl_next", result);
		if (!taken)
			ioCounts.failures++;
		for (const auto wait : inPattern.polls)
		{
			std::this_thread::sleep_for(wait);
			ioCounts.requests++;
			if (!client.getStatusFields(result))
				ioCounts.failures++;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
	}
	stop = true;
	for (std::thread& thread : threads)
		thread.join();
	return crashed || ioVlc.crashed();
}

// Runs one pattern for its time; the number of VLC's crashes, or -1 when VLC did not start.
int run(const Pattern& inPattern, std::chrono::seconds inTime)
{
	const Clock::time_point deadline = Clock::now() + inTime;
	Counts counts;
	int crashes = 0;
	while (Clock::now() < deadline)
	{
		RealVlc vlc;
		if (!vlc.ready())
		{
			std::fprintf(stderr, "VLC did not start: %s\n", vlc.report().c_str());
			return -1;
		}
		if (!stretch(vlc, inPattern, deadline, counts))
			break;
		++crashes;
		std::fprintf(stderr, "%s", vlc.report().c_str());
	}
	std::printf("%-9s %4lds  %6ld pl_next  %8ld other requests  %6ld failed  %d VLC crashes\n", inPattern.name,
	            static_cast<long>(inTime.count()), counts.nexts.load(), counts.requests.load(), counts.failures.load(),
	            crashes);
	std::fflush(stdout);
	return crashes;
}
}

int main(int argc, char** argv)
{
	const std::chrono::seconds time(argc > 1 ? std::max(1, std::atoi(argv[1])) : 60);
	std::vector<std::string> chosen(argv + std::min(argc, 2), argv + argc);
	int crashes = 0;
	for (const Pattern& pattern : kPatterns)
	{
		bool wanted = chosen.empty();
		for (const std::string& name : chosen)
			wanted = wanted || name == pattern.name;
		if (!wanted)
			continue;
		const int result = run(pattern, time);
		if (result < 0)
			return 2;
		crashes += result;
	}
	return crashes == 0 ? 0 : 1;
}
