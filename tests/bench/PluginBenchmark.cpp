// Measures the plugin executable against the real VLC: the key press round trip beside
// a bare status GET, the CPU time per poll, and the peak resident memory with eight
// visible keys. Prints one report; exits with 1 only when the set-up fails.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <time.h>
#include <vector>

#include "BareVlcRequest.h"
#include "DeckScript.h"
#include "PluginFrames.h"
#include "PluginLaunch.h"
#include "ProcessMeter.h"
#include "RealVlc.h"
#include "StreamDeckHost.h"
#include "player/VlcConnectionManager.h"

using namespace PluginFrames;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace
{
const char* const kPluginUUID = "BENCHMARK-PLUGIN";
const char* const kDevice = "DEVICE-1";
const int kSamples = 200;
const auto kPollWindow = 49s;  // sixteen polls of the plugin's 3-second timer

const char* const kActions[] = {kPlay, kPause, kPlayPause, kNext, kPrevious, kVolumeUp, kVolumeDown, kTitle};
const char* const kPressedAction = kVolumeDown;
const char* const kPressedContext = "key-6";
const char* const kPlayContext = "key-0";

struct Summary
{
	double median;
	double p90;
};

Summary summarize(std::vector<double> inMilliseconds)
{
	std::sort(inMilliseconds.begin(), inMilliseconds.end());
	const auto at = [&](double fraction) {
		return inMilliseconds[static_cast<std::size_t>(fraction * (inMilliseconds.size() - 1))];
	};
	return {at(0.5), at(0.9)};
}

// CPU time of the calling thread, for the bare request's own cost.
std::uint64_t threadCpuNanoseconds()
{
	timespec used{};
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
	return static_cast<std::uint64_t>(used.tv_sec) * 1000000000u + static_cast<std::uint64_t>(used.tv_nsec);
}

double millisecondsSince(Clock::time_point inStart)
{
	return std::chrono::duration<double, std::milli>(Clock::now() - inStart).count();
}

int fail(const char* inWhat)
{
	std::fprintf(stderr, "benchmark: %s\n", inWhat);
	return 1;
}

std::size_t countFrames(const StreamDeckHost& inHost, std::size_t inFrom, const std::string& inFrame)
{
	const std::vector<std::string> frames = inHost.frames();
	return static_cast<std::size_t>(std::count(frames.begin() + static_cast<std::ptrdiff_t>(inFrom), frames.end(), inFrame));
}
}

int main()
{
	RealVlc vlc;
	if (!vlc.ready())
		return fail(("VLC did not start: " + vlc.report()).c_str());
	VlcConnectionManager client;
	vlc.configure(client);
	nlohmann::json vlcStatus;
	client.getStatus(vlcStatus);
	const std::string version = "VLC " + vlcStatus.value("version", std::string("(version unknown)"));

	StreamDeckHost host;
	DeckScript deck(host, kDevice);
	auto plugin = launchPlugin(host.port(), kPluginUUID);
	if (!host.waitForConnection() || !host.waitForFrame(0))
		return fail("the plugin did not register");
	const ProcessMeter meter(plugin->pid());

	for (std::size_t i = 0; i < std::size(kActions); ++i)
		deck.appear(kActions[i], "key-" + std::to_string(i));
	deck.sendSettings(vlc.host(), vlc.port(), vlc.password());
	if (!deck.waitFor(stateMessage("key-7", kConnected), 0))
		return fail("the plugin did not reach VLC");

	// Key presses and bare requests take turns, so both see the same VLC and machine.
	// A press whose answer came mixed with a poll's is left out.
	std::vector<double> presses;
	std::vector<double> bareRequests;
	const std::string answer = stateMessage(kPressedContext, kConnected);
	const std::string pollOrPressState = setState(kPlayContext, 1);
	const std::uint64_t cpuBeforePresses = meter.cpuNanoseconds();
	int pressCount = 0;
	std::uint64_t bareCpu = 0;
	for (int sample = 0; sample < kSamples; ++sample)
	{
		const std::size_t mark = deck.mark();
		const Clock::time_point start = Clock::now();
		deck.press(kPressedAction, kPressedContext);
		if (!deck.waitFor(answer, mark))
			return fail("a key press got no answer");
		const double elapsed = millisecondsSince(start);
		++pressCount;
		if (countFrames(host, mark, setState(kPlayContext, 0)) + countFrames(host, mark, pollOrPressState) == 1)
			presses.push_back(elapsed);

		const Clock::time_point bareStart = Clock::now();
		const std::uint64_t bareCpuStart = threadCpuNanoseconds();
		if (!bareVlcStatusRequest(vlc.host(), vlc.port(), vlc.password()))
			return fail("a bare status request failed");
		bareCpu += threadCpuNanoseconds() - bareCpuStart;
		bareRequests.push_back(millisecondsSince(bareStart));
	}
	std::this_thread::sleep_for(100ms);  // the last answers' frames
	const double cpuPerPress =
	    static_cast<double>(meter.cpuNanoseconds() - cpuBeforePresses) / 1e6 / pressCount;

	// Polls alone: the timer's own ticks, counted by the play key's state updates.
	const std::size_t pollMark = deck.mark();
	const std::uint64_t cpuBeforePolls = meter.cpuNanoseconds();
	std::this_thread::sleep_for(kPollWindow);
	const std::uint64_t cpuOfPolls = meter.cpuNanoseconds() - cpuBeforePolls;
	const std::size_t polls =
	    countFrames(host, pollMark, setState(kPlayContext, 0)) + countFrames(host, pollMark, setState(kPlayContext, 1));

	const std::uint64_t peakKilobytes = meter.peakResidentKilobytes();
	host.close();
	plugin->waitForExit(10s);

	const Summary press = summarize(presses);
	const Summary bare = summarize(bareRequests);
	std::printf("Plugin benchmark against %s (eight visible keys)\n\n", version.c_str());
	std::printf("  key press round trip (keyDown to its state message): median %.3f ms, p90 %.3f ms (%zu presses)\n",
	            press.median, press.p90, presses.size());
	std::printf("  bare HTTP GET of the status, same VLC:               median %.3f ms, p90 %.3f ms (%zu requests)\n",
	            bare.median, bare.p90, bareRequests.size());
	std::printf("  round trip minus bare GET (medians):                 %.3f ms   target: within 1 ms\n",
	            press.median - bare.median);
	if (polls > 0)
		std::printf("  CPU time per poll:                                   %.3f ms (%zu polls)   target: under 0.5 ms\n",
		            static_cast<double>(cpuOfPolls) / 1e6 / polls, polls);
	else
		std::printf("  CPU time per poll:                                   no poll seen\n");
	std::printf("  CPU time per key press:                              %.3f ms\n", cpuPerPress);
	std::printf("  CPU time of the bare GET (benchmark's own thread):   %.3f ms\n",
	            static_cast<double>(bareCpu) / 1e6 / kSamples);
	std::printf("  peak resident memory of the plugin:                  %.2f MB   target: under 8 MB\n",
	            static_cast<double>(peakKilobytes) / 1024.0);
	return 0;
}
