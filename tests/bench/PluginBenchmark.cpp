// Measures the plugin executable against the real VLC: the key press round trip beside
// a bare status GET, a burst of presses and a steady 50 presses a second, the CPU time per
// poll, the CPU time with VLC down beside that with VLC up, and the peak resident memory
// with eight visible keys. Prints one report; exits with 1 only when the set-up fails, 2
// on a wrong option.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <optional>
#include <set>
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
const char* const kLastContext = "key-7";

const int kBursts = 5;
const int kBurstSize = 20;
const int kSteadyPresses = 100;
const auto kSteadyInterval = 20ms;  // 50 presses a second

struct Summary
{
	double median;
	double p90;
};

Summary summarize(std::vector<double> inMilliseconds)
{
	if (inMilliseconds.empty())
		return {0, 0};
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

int usage()
{
	std::fprintf(stderr, "usage: plugin_benchmark [--outage-seconds N]   (N from 1 to 600, 60 unless given)\n");
	return 2;
}

// How long the plugin is measured with VLC down: --outage-seconds N, else a minute.
std::optional<std::chrono::seconds> outageWindowOption(int argc, char** argv)
{
	if (argc == 1)
		return 60s;
	if (argc != 3 || std::string(argv[1]) != "--outage-seconds")
		return std::nullopt;
	const std::string value = argv[2];
	if (value.empty() || value.size() > 3 || value.find_first_not_of("0123456789") != std::string::npos)
		return std::nullopt;
	const int seconds = std::stoi(value);
	if (seconds < 1 || seconds > 600)
		return std::nullopt;
	return std::chrono::seconds(seconds);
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

// The index of the first frame from inFrom on that the predicate accepts, waiting for it.
std::optional<std::size_t> waitForIndex(StreamDeckHost& inHost, const StreamDeckHost::Predicate& inPredicate,
                                        std::size_t inFrom, std::chrono::milliseconds inTimeout)
{
	if (!inHost.waitForFrame(inPredicate, inFrom, inTimeout))
		return std::nullopt;
	const std::vector<std::string> frames = inHost.frames();
	const auto found = std::find_if(frames.begin() + static_cast<std::ptrdiff_t>(inFrom), frames.end(), inPredicate);
	return static_cast<std::size_t>(found - frames.begin());
}

StreamDeckHost::Predicate is(const std::string& inFrame)
{
	return [inFrame](const std::string& frame) { return frame == inFrame; };
}

// Waits until a poll of the plugin's timer has sent all its frames, so that the next poll
// is three seconds away; returns the frame count then, or nothing when no poll came.
std::optional<std::size_t> afterNextPoll(StreamDeckHost& inHost)
{
	const auto isPlayState = [](const std::string& frame) {
		return frame == setState(kPlayContext, 0) || frame == setState(kPlayContext, 1);
	};
	const std::optional<std::size_t> state = waitForIndex(inHost, isPlayState, inHost.frames().size(), 10s);
	if (!state || !waitForIndex(inHost, is(stateMessage(kLastContext, kConnected)), *state, 10s))
		return std::nullopt;
	return inHost.frames().size();
}

// The keys whose presses the plugin logged as dropped from frame inFrom on.
std::set<std::string> droppedKeys(const StreamDeckHost& inHost, std::size_t inFrom)
{
	std::set<std::string> keys;
	const std::vector<std::string> frames = inHost.frames();
	for (std::size_t i = inFrom; i < frames.size(); ++i)
	{
		const std::string text = loggedText(frames[i]);
		const std::size_t on = text.find(" on ");
		const std::size_t dropped = text.find(" dropped: ");
		if (on != std::string::npos && dropped != std::string::npos && on < dropped)
			keys.insert(text.substr(on + 4, dropped - on - 4));
	}
	return keys;
}

// When each answer to a run of inPresses presses arrived: the pressed key's state messages
// from inFrom on, until every press has been answered or dropped, or none came for a second.
std::vector<Clock::time_point> collectAnswers(StreamDeckHost& inHost, std::size_t inFrom, std::size_t inPresses)
{
	const std::string answer = stateMessage(kPressedContext, kConnected);
	std::vector<Clock::time_point> arrivals;
	std::size_t next = inFrom;
	while (arrivals.size() + droppedKeys(inHost, inFrom).size() < inPresses)
	{
		const std::optional<std::size_t> index = waitForIndex(inHost, is(answer), next, 1000ms);
		if (!index)
			break;
		arrivals.push_back(Clock::now());
		next = *index + 1;
	}
	return arrivals;
}

double milliseconds(Clock::duration inDuration)
{
	return std::chrono::duration<double, std::milli>(inDuration).count();
}

struct BurstResult
{
	std::vector<double> firstAnswers;  // from the first press to its answer
	std::vector<double> gaps;          // between consecutive answers
	std::size_t answered = 0;
	std::size_t dropped = 0;
};

// Bursts of presses that reach the plugin in one read, each just after a poll.
bool runBursts(StreamDeckHost& inHost, BurstResult& outResult)
{
	for (int burst = 0; burst < kBursts; ++burst)
	{
		const std::optional<std::size_t> mark = afterNextPoll(inHost);
		if (!mark)
			return false;
		std::vector<std::string> presses;
		for (int press = 0; press < kBurstSize; ++press)
			presses.push_back(keyEvent("keyDown", kPressedAction,
			                           "burst-" + std::to_string(burst) + "-" + std::to_string(press), kDevice));
		const Clock::time_point start = Clock::now();
		inHost.sendTextsTogether(presses);
		const std::vector<Clock::time_point> answers = collectAnswers(inHost, *mark, kBurstSize);
		if (answers.empty())
			return false;
		outResult.firstAnswers.push_back(milliseconds(answers.front() - start));
		for (std::size_t i = 1; i < answers.size(); ++i)
			outResult.gaps.push_back(milliseconds(answers[i] - answers[i - 1]));
		outResult.answered += answers.size();
		outResult.dropped += droppedKeys(inHost, *mark).size();
	}
	return true;
}

struct SteadyResult
{
	std::vector<double> latencies;  // from each answered press to its answer
	std::size_t dropped = 0;
};

// Presses at a steady 50 a second, just after a poll. The plugin answers the presses that
// it keeps in the order they came, so the answers pair with the presses not dropped.
bool runSteadyPresses(StreamDeckHost& inHost, SteadyResult& outResult)
{
	const std::optional<std::size_t> mark = afterNextPoll(inHost);
	if (!mark)
		return false;
	auto answers = std::async(std::launch::async, [&]() { return collectAnswers(inHost, *mark, kSteadyPresses); });
	std::vector<Clock::time_point> sent;
	const Clock::time_point start = Clock::now();
	for (int press = 0; press < kSteadyPresses; ++press)
	{
		std::this_thread::sleep_until(start + press * kSteadyInterval);
		sent.push_back(Clock::now());
		inHost.sendText(keyEvent("keyDown", kPressedAction, "steady-" + std::to_string(press), kDevice));
	}
	const std::vector<Clock::time_point> arrivals = answers.get();
	const std::set<std::string> dropped = droppedKeys(inHost, *mark);
	std::size_t answer = 0;
	for (int press = 0; press < kSteadyPresses && answer < arrivals.size(); ++press)
		if (dropped.count("steady-" + std::to_string(press)) == 0)
			outResult.latencies.push_back(milliseconds(arrivals[answer++] - sent[press]));
	outResult.dropped = dropped.size();
	return !outResult.latencies.empty();
}
}

int main(int argc, char** argv)
{
	const std::optional<std::chrono::seconds> outageWindow = outageWindowOption(argc, argv);
	if (!outageWindow)
		return usage();
	auto vlc = std::make_unique<RealVlc>();
	if (!vlc->ready())
		return fail(("VLC did not start: " + vlc->report()).c_str());
	VlcConnectionManager client;
	vlc->configure(client);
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
	deck.sendSettings(vlc->host(), vlc->port(), vlc->password());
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
		if (!bareVlcStatusRequest(vlc->host(), vlc->port(), vlc->password()))
			return fail("a bare status request failed");
		bareCpu += threadCpuNanoseconds() - bareCpuStart;
		bareRequests.push_back(millisecondsSince(bareStart));
	}
	std::this_thread::sleep_for(100ms);  // the last answers' frames
	const double cpuPerPress =
	    static_cast<double>(meter.cpuNanoseconds() - cpuBeforePresses) / 1e6 / pressCount;

	BurstResult bursts;
	if (!runBursts(host, bursts))
		return fail("a burst of presses got no answer");
	SteadyResult steady;
	if (!runSteadyPresses(host, steady))
		return fail("presses at 50 a second got no answer");

	// Polls alone: the timer's own ticks, counted by the play key's state updates.
	const std::size_t pollMark = deck.mark();
	const std::uint64_t cpuBeforePolls = meter.cpuNanoseconds();
	std::this_thread::sleep_for(kPollWindow);
	const std::uint64_t cpuOfPolls = meter.cpuNanoseconds() - cpuBeforePolls;
	const std::size_t polls =
	    countFrames(host, pollMark, setState(kPlayContext, 0)) + countFrames(host, pollMark, setState(kPlayContext, 1));

	// VLC goes away with eight keys visible: the failed polls, the offline look, then the
	// paused poll's probes.
	const std::uint64_t cpuBeforeOutage = meter.cpuNanoseconds();
	vlc.reset();
	std::this_thread::sleep_for(*outageWindow);
	const std::uint64_t cpuOfOutage = meter.cpuNanoseconds() - cpuBeforeOutage;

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
	const Summary first = summarize(bursts.firstAnswers);
	const Summary gap = summarize(bursts.gaps);
	std::printf("  burst of %d presses, first answer:                   median %.3f ms, p90 %.3f ms (%d bursts)\n",
	            kBurstSize, first.median, first.p90, kBursts);
	std::printf("    minus bare GET (medians):                          %.3f ms   target: within 2 ms\n",
	            first.median - bare.median);
	std::printf("    time between answers:                              median %.3f ms, p90 %.3f ms   target: one bare GET\n",
	            gap.median, gap.p90);
	std::printf("    presses answered, dropped:                         %.1f, %.1f a burst\n",
	            static_cast<double>(bursts.answered) / kBursts, static_cast<double>(bursts.dropped) / kBursts);
	const Summary rate = summarize(steady.latencies);
	std::printf("  50 presses a second for %d presses, keyDown to answer: median %.3f ms, p90 %.3f ms\n",
	            kSteadyPresses, rate.median, rate.p90);
	std::printf("    presses answered, dropped:                         %zu, %zu\n", steady.latencies.size(),
	            steady.dropped);
	if (polls > 0)
		std::printf("  CPU time per poll:                                   %.3f ms (%zu polls)   target: under 0.5 ms\n",
		            static_cast<double>(cpuOfPolls) / 1e6 / polls, polls);
	else
		std::printf("  CPU time per poll:                                   no poll seen\n");
	std::printf("  CPU time per key press:                              %.3f ms\n", cpuPerPress);
	std::printf("  CPU time of the bare GET (benchmark's own thread):   %.3f ms\n",
	            static_cast<double>(bareCpu) / 1e6 / kSamples);
	const double cpuUp = static_cast<double>(cpuOfPolls) / 1e6 / std::chrono::duration<double>(kPollWindow).count();
	const double cpuDown =
	    static_cast<double>(cpuOfOutage) / 1e6 / std::chrono::duration<double>(*outageWindow).count();
	std::printf("  CPU time a second, VLC up (polls):                   %.3f ms\n", cpuUp);
	std::printf("  CPU time a second, VLC down (%lld s from its end):    %.3f ms, %.2f times VLC up   target: within 2 times\n",
	            static_cast<long long>(outageWindow->count()), cpuDown, cpuUp > 0 ? cpuDown / cpuUp : 0.0);
	std::printf("  peak resident memory of the plugin:                  %.2f MB   target: under 8 MB\n",
	            static_cast<double>(peakKilobytes) / 1024.0);
	return 0;
}
