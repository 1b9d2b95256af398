// Measures the plugin executable, driven as the Stream Deck application drives it, against a
// floor measured in the same run: a hand-written client on plain sockets that makes the same
// request and writes the same frames (FloorClient). Against the fake VLC, which answers the
// real status document at once, and against the real VLC; with 1, 8, 100 and 1000 visible
// keys: the CPU time per poll and per key press as ratios to the floor's, the cost of each
// further frame, the key press round trip beside the plain client's request; with eight keys
// also the bare GET (a plain request without the wake-up connection) beside the client's poll
// and dial-turn requests and the press round trip, bursts of presses and presses at fixed rates; last, with VLC down, the plugin's CPU time a
// second beside that with VLC up. Prints one report; exits with 1 only when the set-up fails,
// 2 on a wrong option. --help lists the options that keep a run short.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "DeckScript.h"
#include "FakeVlcServer.h"
#include "FloorClient.h"
#include "PluginFrames.h"
#include "PlayersBenchmark.h"
#include "PluginLaunch.h"
#include "ProcessMeter.h"
#include "RealVlc.h"
#include "StreamDeckHost.h"
#include "TestPaths.h"
#include "ThreadClock.h"
#include "player/VlcConnectionManager.h"

using namespace PluginFrames;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace
{
const char* const kPluginUUID = "BENCHMARK-PLUGIN";
const char* const kDevice = "DEVICE-1";

// Key i shows action i modulo eight: one key in eight is a play key, one a title key.
const char* const kActions[] = {kPlay, kPause, kPlayPause, kNext, kPrevious, kVolumeUp, kVolumeDown, kTitle};
const char* const kPressedAction = kVolumeDown;
const char* const kPressedContext = "key-6";
const char* const kPlayContext = "key-0";
const char* const kNextContext = "key-3";
const char* const kTitleContext = "key-7";
const int kVolumeUpStep = 10;  // a volume-up press, in VLC's units
const int kTitlePresses = 10;

// Presses are measured in windows that start right after a poll and end before the next one
// (the timer waits three seconds after each), so that no poll's frames mix with theirs.
const auto kPressWindow = 2000ms;
const int kBurstSize = 20;
const double kRates[] = {1, 10, 50};

struct Options
{
	bool fake = true;
	bool real = true;
	std::vector<int> keys{1, 8, 100, 1000};
	int polls = 8;        // timer polls measured at each key count
	int floorPolls = 200;  // floor polls at each key count
	int presses = 40;     // single presses at each key count
	int bursts = 5;       // bursts of 20 presses, with eight keys
	int rateWindows = 3;  // windows of two seconds at each press rate, with eight keys
	double onlyRate = 0;  // one of kRates alone; 0 for all of them
	int outageSeconds = 60;  // VLC down, with eight keys: the real VLC's run only
	std::vector<int> players{1, 4, 16};  // fake VLCs driven at once, 8 keys each
};

void printUsage()
{
	std::printf(
	    "Options:\n"
	    "  --fake-only, --real-only  one VLC only (default: the fake VLC, then the real one)\n"
	    "  --keys 1,8,100,1000       the numbers of visible keys\n"
	    "  --polls N                 timer polls measured at each key count (8; three seconds each)\n"
	    "  --floor-polls N           floor polls at each key count (200)\n"
	    "  --presses N               single presses at each key count (40)\n"
	    "  --bursts N                bursts of 20 presses, with eight keys (5; 0 for none)\n"
	    "  --rate-windows N          two-second windows at 1, 10 and 50 presses a second (3; 0 for none)\n"
	    "  --rate N                  only the windows at N presses a second (1, 10 or 50)\n"
	    "  --outage-seconds N        the real VLC down for N seconds, with eight keys (60; 1 to 600, 0 for none)\n"
	    "  --players 1,4,16          the numbers of fake VLCs driven at once, 8 keys each (up to 16; 0 for none)\n"
	    "  --quick                   the fake VLC, 8 and 1000 keys, 4 polls, 1 burst, 1 window a rate\n");
}

std::vector<int> parseList(const std::string& inText)
{
	std::vector<int> values;
	std::stringstream stream(inText);
	std::string item;
	while (std::getline(stream, item, ','))
		values.push_back(std::atoi(item.c_str()));
	values.erase(std::remove_if(values.begin(), values.end(), [](int value) { return value <= 0; }), values.end());
	std::sort(values.begin(), values.end());
	return values;
}

std::optional<Options> parseOptions(int argc, char** argv)
{
	Options options;
	for (int i = 1; i < argc; ++i)
	{
		const std::string option = argv[i];
		const bool hasValue = i + 1 < argc;
		if (option == "--fake-only")
			options.real = false;
		else if (option == "--real-only")
			options.fake = false;
		else if (option == "--quick")
		{
			options.real = false;
			options.keys = {8, 1000};
			options.polls = 4;
			options.presses = 20;
			options.bursts = 1;
			options.rateWindows = 1;
		}
		else if (option == "--keys" && hasValue)
			options.keys = parseList(argv[++i]);
		else if (option == "--players" && hasValue)
		{
			options.players = parseList(argv[++i]);
			options.players.erase(std::remove_if(options.players.begin(), options.players.end(),
			                                     [](int inCount) { return inCount > 16; }),
			                      options.players.end());
		}
		else if (option == "--polls" && hasValue)
			options.polls = std::max(1, std::atoi(argv[++i]));
		else if (option == "--floor-polls" && hasValue)
			options.floorPolls = std::max(1, std::atoi(argv[++i]));
		else if (option == "--presses" && hasValue)
			options.presses = std::max(1, std::atoi(argv[++i]));
		else if (option == "--bursts" && hasValue)
			options.bursts = std::max(0, std::atoi(argv[++i]));
		else if (option == "--rate-windows" && hasValue)
			options.rateWindows = std::max(0, std::atoi(argv[++i]));
		else if (option == "--rate" && hasValue)
		{
			options.onlyRate = std::atof(argv[++i]);
			if (std::find(std::begin(kRates), std::end(kRates), options.onlyRate) == std::end(kRates))
				return std::nullopt;
		}
		else if (option == "--outage-seconds" && hasValue)
		{
			const std::string value = argv[++i];
			if (value.empty() || value.size() > 3 || value.find_first_not_of("0123456789") != std::string::npos ||
			    std::stoi(value) > 600)
				return std::nullopt;
			options.outageSeconds = std::stoi(value);
		}
		else
			return std::nullopt;
	}
	if (options.keys.empty())
		return std::nullopt;
	return options;
}

struct Summary
{
	double median;
	double p90;
	double p99;
};

Summary summarize(std::vector<double> inValues)
{
	if (inValues.empty())
		return {0, 0, 0};
	std::sort(inValues.begin(), inValues.end());
	const auto at = [&](double fraction) { return inValues[static_cast<std::size_t>(fraction * (inValues.size() - 1))]; };
	return {at(0.5), at(0.9), at(0.99)};
}

double milliseconds(Clock::duration inDuration)
{
	return std::chrono::duration<double, std::milli>(inDuration).count();
}

std::string machineLoad()
{
	std::ifstream file("/proc/loadavg");
	double one = 0;
	if (!(file >> one))
		return "not measured (no /proc/loadavg)";
	char text[32];
	std::snprintf(text, sizeof(text), "%.1f", one);
	return text;
}

std::optional<std::size_t> indexOf(StreamDeckHost& inHost, const StreamDeckHost::Predicate& inPredicate,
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

// The keys whose presses the plugin logged as dropped from frame inFrom on.
std::set<std::string> droppedKeys(const StreamDeckHost& inHost, std::size_t inFrom)
{
	std::set<std::string> keys;
	const std::vector<std::string> frames = inHost.frames();
	for (std::size_t i = inFrom; i < frames.size(); ++i)
	{
		if (frames[i].find(" dropped: ") == std::string::npos)
			continue;
		const std::string text = loggedText(frames[i]);
		const std::size_t on = text.find(" on ");
		const std::size_t dropped = text.find(" dropped: ");
		if (on != std::string::npos && dropped != std::string::npos && on < dropped)
			keys.insert(text.substr(on + 4, dropped - on - 4));
	}
	return keys;
}

// One VLC, fake or real, and the plugin and the floor in front of it.
class Bench
{
public:
	// inStopVlc, when given, ends VLC for the measurement with VLC down.
	Bench(const Options& inOptions, std::string inHost, std::string inPort, std::string inPassword,
	      std::function<void()> inStopVlc = {})
		: mOptions(inOptions), mVlcHost(std::move(inHost)), mVlcPort(std::move(inPort)),
		  mPassword(std::move(inPassword)), mStopVlc(std::move(inStopVlc)), mDeck(mHost, kDevice),
		  mFloor(mVlcHost, mVlcPort, mPassword)
	{
		mClient.setHost(mVlcHost);
		mClient.setPort(mVlcPort);
		mClient.setPassword(mPassword);
	}

	bool run();

private:
	struct Row
	{
		int keys;
		std::size_t frames;
		double floorCpu;     // ms a poll, polls back to back
		double pacedFloorCpu;  // ms a poll (median), one poll between two of the plugin's
		double handedOverFloorCpu;  // ms a poll (median), paced, its frames written by a second thread
		double floorWall;    // ms a poll, median
		double pluginCpu;    // ms a poll (median)
		std::size_t polls;
		double pressCpu;     // ms a press
		Summary roundTrip;   // keyDown to the last frame of its answer
	};

	bool start();
	bool showKeys(int inKeys);
	// The frame that ends the answer to a poll or a press.
	std::string lastFrame() const { return stateMessage(*mContexts.rbegin(), kConnected); }
	bool realVlc() const { return static_cast<bool>(mStopVlc); }
	std::optional<int> vlcVolume();
	std::optional<std::size_t> afterNextPoll();
	bool measureFloor(Row& ioRow);
	bool measurePolls(Row& ioRow);
	bool measurePresses(Row& ioRow);
	bool measureRequests();
	bool measureBursts();
	bool measurePressToTitle();
	bool measureRate(double inPerSecond);
	bool measureOutage();
	std::vector<Clock::time_point> collectAnswers(std::size_t inFrom, std::size_t inPresses);
	void report() const;

	const Options& mOptions;
	std::string mVlcHost;
	std::string mVlcPort;
	std::string mPassword;
	std::function<void()> mStopVlc;
	StreamDeckHost mHost;
	DeckScript mDeck;
	FloorClient mFloor;
	VlcConnectionManager mClient;  // the plugin's VLC client, in this process
	std::unique_ptr<ChildProcess> mPlugin;
	std::optional<ProcessMeter> mMeter;
	std::set<std::string> mContexts;  // in the order the plugin keeps them
	std::vector<std::string> mPollFrames;  // what a poll of the plugin sent
	std::vector<Row> mRows;
	std::vector<std::string> mRateLines;
	std::string mRequestLine;
	std::string mBurstLine;
	std::string mTitleLine;
	std::string mOutageLine;
	std::string mLoadBefore;
	double mFloorPressWall = 0;
	std::uint64_t mPeakKilobytes = 0;
};

bool Bench::start()
{
	if (!mFloor.ready())
		return false;
	mPlugin = launchPlugin(mHost.port(), kPluginUUID);
	if (!mHost.waitForConnection() || !mHost.waitForFrame(0))
		return false;
	mMeter.emplace(mPlugin->pid());
	return true;
}

bool Bench::showKeys(int inKeys)
{
	const bool first = mContexts.empty();
	for (int i = static_cast<int>(mContexts.size()); i < inKeys; ++i)
	{
		const std::string context = "key-" + std::to_string(i);
		mDeck.appear(kActions[i % std::size(kActions)], context);
		mContexts.insert(context);
	}
	if (first)
		mDeck.sendSettings(mVlcHost, mVlcPort, mPassword);
	if (!mDeck.settle(30s) || !afterNextPoll())
		return false;
	// The floor writes what the plugin writes: the frames of one of its polls, byte for byte.
	const std::size_t from = mHost.frames().size();
	if (!afterNextPoll())
		return false;
	const std::vector<std::string> frames = mHost.frames();
	mPollFrames.assign(frames.begin() + static_cast<std::ptrdiff_t>(from), frames.end());
	return !mPollFrames.empty();
}

// Waits until a poll of the plugin's timer has sent all its frames, so that the next poll is
// three seconds away; returns the frame count then.
std::optional<std::size_t> Bench::afterNextPoll()
{
	const auto isPlayState = [](const std::string& frame) {
		return frame == setState(kPlayContext, 0) || frame == setState(kPlayContext, 1);
	};
	const std::optional<std::size_t> state = indexOf(mHost, isPlayState, mHost.frames().size(), 10s);
	if (!state || !indexOf(mHost, is(lastFrame()), *state, 10s))
		return std::nullopt;
	return mHost.frames().size();
}

// The floor in blocks of polls, the median block taken: a block that another process's
// burst of work slowed down is left out.
bool Bench::measureFloor(Row& ioRow)
{
	mFloor.setFrames(mPollFrames);
	for (int i = 0; i < 5; ++i)
		if (!mFloor.poll())
			return false;
	const int blocks = 5;
	const int perBlock = std::max(1, mOptions.floorPolls / blocks);
	std::vector<double> walls;
	std::vector<double> blockCpu;
	for (int block = 0; block < blocks; ++block)
	{
		const std::uint64_t before = threadCpuNanoseconds();
		for (int i = 0; i < perBlock; ++i)
		{
			const Clock::time_point start = Clock::now();
			if (!mFloor.poll())
				return false;
			walls.push_back(milliseconds(Clock::now() - start));
		}
		blockCpu.push_back(static_cast<double>(threadCpuNanoseconds() - before) / 1e6 / perBlock);
	}
	ioRow.floorCpu = summarize(blockCpu).median;
	ioRow.floorWall = summarize(walls).median;
	return true;
}

// The timer's own polls, each from the end of the one before to its own end, the median
// taken: a poll that another process's burst of work slowed down is left out. The floor's
// paced polls likewise.
bool Bench::measurePolls(Row& ioRow)
{
	if (!afterNextPoll())
		return false;
	std::this_thread::sleep_for(20ms);
	std::vector<double> pluginCpu;
	std::vector<double> floorCpu;
	std::vector<double> handedOverCpu;
	std::uint64_t before = mMeter->cpuNanoseconds();
	for (int i = 0; i < mOptions.polls; ++i)
	{
		// A third of the way to the plugin's next poll, the floor's poll at the same pace; two
		// thirds of the way, the same poll with its frames handed over to a second thread.
		std::this_thread::sleep_for(1000ms);
		const std::uint64_t floorBefore = threadCpuNanoseconds();
		if (!mFloor.poll())
			return false;
		floorCpu.push_back(static_cast<double>(threadCpuNanoseconds() - floorBefore) / 1e6);
		std::this_thread::sleep_for(1000ms);
		const std::uint64_t handOverBefore = threadCpuNanoseconds();
		if (!mFloor.pollHandingOver())
			return false;
		const std::uint64_t requestCpu = threadCpuNanoseconds() - handOverBefore;
		// The writer has written long before the plugin's poll ends.
		if (!afterNextPoll())
			return false;
		handedOverCpu.push_back(static_cast<double>(requestCpu + mFloor.writerNanoseconds()) / 1e6);
		std::this_thread::sleep_for(20ms);
		const std::uint64_t after = mMeter->cpuNanoseconds();
		pluginCpu.push_back(static_cast<double>(after - before) / 1e6);
		before = after;
	}
	ioRow.pluginCpu = summarize(pluginCpu).median;
	ioRow.pacedFloorCpu = summarize(floorCpu).median;
	ioRow.handedOverFloorCpu = summarize(handedOverCpu).median;
	ioRow.polls = static_cast<std::size_t>(mOptions.polls);
	return true;
}

// Presses one after the other, each once the last one's answer is in, in windows between polls.
bool Bench::measurePresses(Row& ioRow)
{
	const std::string last = lastFrame();
	const std::string pressed = logLine(std::string("key pressed: ") + kPressedAction);
	std::vector<double> roundTrips;
	std::uint64_t cpu = 0;
	while (static_cast<int>(roundTrips.size()) < mOptions.presses)
	{
		if (!afterNextPoll())
			return false;
		std::this_thread::sleep_for(20ms);
		const Clock::time_point windowStart = Clock::now();
		const std::uint64_t before = mMeter->cpuNanoseconds();
		while (static_cast<int>(roundTrips.size()) < mOptions.presses && Clock::now() - windowStart < kPressWindow)
		{
			const std::size_t mark = mDeck.mark();
			const Clock::time_point start = Clock::now();
			mDeck.press(kPressedAction, kPressedContext);
			const std::optional<std::size_t> logged = indexOf(mHost, is(pressed), mark, 5s);
			if (!logged || !indexOf(mHost, is(last), *logged, 5s))
				return false;
			roundTrips.push_back(milliseconds(Clock::now() - start));
		}
		std::this_thread::sleep_for(20ms);
		cpu += mMeter->cpuNanoseconds() - before;
	}
	ioRow.pressCpu = static_cast<double>(cpu) / 1e6 / static_cast<double>(roundTrips.size());
	ioRow.roundTrip = summarize(roundTrips);
	return true;
}

// Round trips to VLC in windows between polls, so that no poll of the plugin's meets them at
// VLC: the bare GET (the floor's request without the wake-up connection), and the plugin's VLC
// client making a poll's request and a dial turn's (volume steps up and down in turn), one of
// each after the other; beside them the press round trip through the plugin.
bool Bench::measureRequests()
{
	std::vector<double> bare;
	std::vector<double> polls;
	std::vector<double> turns;
	const auto timed = [](std::vector<double>& outTimes, const std::function<bool()>& inRequest) {
		const Clock::time_point start = Clock::now();
		const bool answered = inRequest();
		outTimes.push_back(milliseconds(Clock::now() - start));
		return answered;
	};
	nlohmann::json result;
	while (static_cast<int>(bare.size()) < mOptions.presses)
	{
		if (!afterNextPoll())
			return false;
		std::this_thread::sleep_for(20ms);
		const Clock::time_point windowStart = Clock::now();
		while (static_cast<int>(bare.size()) < mOptions.presses && Clock::now() - windowStart < kPressWindow)
		{
			const int step = bare.size() % 2 == 0 ? 1 : -1;
			if (!timed(bare, [this] { return mFloor.bareRequest(); }) ||
			    !timed(polls, [&] { return mClient.getStatusFields(result); }) ||
			    !timed(turns, [&] { return mClient.sendVolumeStep(step, result); }))
				return false;
		}
	}
	const Summary get = summarize(bare);
	const Summary poll = summarize(polls);
	const Summary turn = summarize(turns);
	const auto press = std::find_if(mRows.begin(), mRows.end(), [](const Row& row) { return row.keys == 8; });
	const double pressMedian = press == mRows.end() ? 0.0 : press->roundTrip.median;
	char line[768];
	std::snprintf(line, sizeof(line),
	              "  round trips to VLC, medians (p90) of %zu: the bare GET %.2f ms (%.2f ms); the plugin's client: a "
	              "poll's request %.2f ms (%.2f ms), %.3fx the bare GET, a dial turn's %.2f ms (%.2f ms), %.3fx; a press "
	              "through the plugin, 8 keys, %.2f ms, %.3fx   target: at most 3 ms\n",
	              bare.size(), get.median, get.p90, poll.median, poll.p90, poll.median / get.median, turn.median,
	              turn.p90, turn.median / get.median, pressMedian, pressMedian / get.median);
	mRequestLine = line;
	return true;
}

// When each answer to a run of inPresses presses arrived: the pressed key's state messages
// from inFrom on, until every press has been answered or dropped, or none came for a second.
std::vector<Clock::time_point> Bench::collectAnswers(std::size_t inFrom, std::size_t inPresses)
{
	const std::string answer = stateMessage(kPressedContext, kConnected);
	std::vector<Clock::time_point> arrivals;
	std::size_t next = inFrom;
	while (arrivals.size() + droppedKeys(mHost, inFrom).size() < inPresses)
	{
		const std::optional<std::size_t> index = indexOf(mHost, is(answer), next, 1000ms);
		if (!index)
			break;
		arrivals.push_back(Clock::now());
		next = *index + 1;
	}
	return arrivals;
}

// Bursts of presses that reach the plugin in one read, each just after a poll.
bool Bench::measureBursts()
{
	std::vector<double> firstAnswers;
	std::vector<double> gaps;
	std::size_t answered = 0;
	std::size_t dropped = 0;
	int reached = 0;  // presses whose step VLC's volume took
	nlohmann::json result;
	for (int burst = 0; burst < mOptions.bursts; ++burst)
	{
		// From no volume, so that every step of the burst shows in VLC's volume.
		if (realVlc() && !mClient.sendVolume(0, result))
			return false;
		const std::optional<std::size_t> mark = afterNextPoll();
		if (!mark)
			return false;
		const std::optional<int> before = vlcVolume();
		std::vector<std::string> presses;
		for (int press = 0; press < kBurstSize; ++press)
			presses.push_back(keyEvent("keyDown", kVolumeUp,
			                           "burst-" + std::to_string(burst) + "-" + std::to_string(press), kDevice));
		const Clock::time_point start = Clock::now();
		mHost.sendTextsTogether(presses);
		const std::vector<Clock::time_point> answers = collectAnswers(*mark, kBurstSize);
		if (answers.empty())
			return false;
		firstAnswers.push_back(milliseconds(answers.front() - start));
		for (std::size_t i = 1; i < answers.size(); ++i)
			gaps.push_back(milliseconds(answers[i] - answers[i - 1]));
		answered += answers.size();
		dropped += droppedKeys(mHost, *mark).size();
		const std::optional<int> after = vlcVolume();
		if (!before || !after)
			return false;
		reached += (*after - *before) / kVolumeUpStep;
	}
	const Summary first = summarize(firstAnswers);
	const Summary gap = summarize(gaps);
	char effect[128] = "";
	if (realVlc())
		std::snprintf(effect, sizeof(effect), "; VLC's volume took %.1f presses' steps a burst",
		              static_cast<double>(reached) / mOptions.bursts);
	char line[640];
	std::snprintf(line, sizeof(line),
	              "  bursts of %d volume-up presses in one read (%d): first answer median %.2f ms (%.1fx the plain "
	              "client's request), between answers median %.2f ms; %.1f answers, %.1f dropped a burst%s\n",
	              kBurstSize, mOptions.bursts, first.median, first.median / mFloorPressWall, gap.median,
	              static_cast<double>(answered) / mOptions.bursts, static_cast<double>(dropped) / mOptions.bursts,
	              effect);
	mBurstLine = line;
	return true;
}

std::optional<int> Bench::vlcVolume()
{
	nlohmann::json status;
	if (!mClient.getStatus(status) || !status.contains("volume") || !status["volume"].is_number())
		return std::nullopt;
	return status["volume"].get<int>();
}

// The title a setTitle frame of the title key's carries; none for any other frame.
std::optional<std::string> titleKeyTitle(const std::string& inFrame)
{
	if (inFrame.find("\"setTitle\"") == std::string::npos || inFrame.find(kTitleContext) == std::string::npos)
		return std::nullopt;
	const nlohmann::json message = nlohmann::json::parse(inFrame, nullptr, false);
	if (!message.is_object() || message.value("context", "") != kTitleContext || !message["payload"].is_object())
		return std::nullopt;
	return message["payload"].value("title", "");
}

// The title key's last title; empty before the first.
std::string lastTitle(const StreamDeckHost& inHost)
{
	const std::vector<std::string> frames = inHost.frames();
	for (auto frame = frames.rbegin(); frame != frames.rend(); ++frame)
		if (const std::optional<std::string> title = titleKeyTitle(*frame))
			return *title;
	return "";
}

// Next pressed with the real VLC, a pause before each: from the keyDown to the title key's
// first frame with the new item's title.
bool Bench::measurePressToTitle()
{
	std::vector<double> times;
	for (int press = 0; press < kTitlePresses; ++press)
	{
		if (!afterNextPoll())
			return false;
		std::this_thread::sleep_for(500ms);
		const std::string old = lastTitle(mHost);
		const auto isNewTitle = [&old](const std::string& frame) {
			const std::optional<std::string> title = titleKeyTitle(frame);
			return title && !title->empty() && *title != old;
		};
		const std::size_t mark = mDeck.mark();
		const Clock::time_point start = Clock::now();
		mDeck.press(kNext, kNextContext);
		if (!indexOf(mHost, isNewTitle, mark, 10s))
			return false;
		times.push_back(milliseconds(Clock::now() - start));
	}
	const double median = summarize(times).median;
	const double maximum = *std::max_element(times.begin(), times.end());
	char line[256];
	std::snprintf(line, sizeof(line),
	              "  press to title (%zu presses of next): keyDown to the new title's frame median %.0f ms, "
	              "maximum %.0f ms   target: within 500 ms\n",
	              times.size(), median, maximum);
	mTitleLine = line;
	return true;
}

// Presses at a fixed rate in windows between polls. The plugin answers the presses that it
// keeps in the order they came, so the answers pair with the presses not dropped.
bool Bench::measureRate(double inPerSecond)
{
	const auto interval = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / inPerSecond));
	std::vector<double> latencies;
	std::size_t sentCount = 0;
	std::size_t droppedCount = 0;
	std::uint64_t cpu = 0;
	for (int window = 0; window < mOptions.rateWindows; ++window)
	{
		const std::optional<std::size_t> mark = afterNextPoll();
		if (!mark)
			return false;
		std::this_thread::sleep_for(20ms);
		const std::uint64_t before = mMeter->cpuNanoseconds();
		const std::size_t presses = std::max<std::size_t>(1, static_cast<std::size_t>(inPerSecond * 2));
		auto answers = std::async(std::launch::async, [&]() { return collectAnswers(*mark, presses); });
		std::vector<Clock::time_point> sent;
		const Clock::time_point start = Clock::now();
		const std::string prefix = "rate-" + std::to_string(window) + "-";
		for (std::size_t press = 0; press < presses; ++press)
		{
			std::this_thread::sleep_until(start + press * interval);
			sent.push_back(Clock::now());
			mHost.sendText(keyEvent("keyDown", kPressedAction, prefix + std::to_string(press), kDevice));
		}
		const std::vector<Clock::time_point> arrivals = answers.get();
		std::this_thread::sleep_for(20ms);
		cpu += mMeter->cpuNanoseconds() - before;
		const std::set<std::string> dropped = droppedKeys(mHost, *mark);
		std::size_t answer = 0;
		for (std::size_t press = 0; press < presses && answer < arrivals.size(); ++press)
			if (dropped.count(prefix + std::to_string(press)) == 0)
				latencies.push_back(milliseconds(arrivals[answer++] - sent[press]));
		sentCount += presses;
		droppedCount += dropped.size();
	}
	const Summary latency = summarize(latencies);
	// Answers that waited out VLC's 20 ms turn, or most of it: no wake-up reached its wait.
	const auto late = std::count_if(latencies.begin(), latencies.end(), [](double inMs) { return inMs > 15; });
	char line[512];
	std::snprintf(line, sizeof(line),
	              "  %2.0f presses a second (%zu): keyDown to answer median %.2f ms, p90 %.2f ms, p99 %.2f ms, "
	              "%ld over 15 ms; %zu dropped; CPU %.3f ms an answered press\n",
	              inPerSecond, sentCount, latency.median, latency.p90, latency.p99, static_cast<long>(late), droppedCount,
	              latencies.empty() ? 0.0 : static_cast<double>(cpu) / 1e6 / static_cast<double>(latencies.size()));
	mRateLines.push_back(line);
	return true;
}

// Back to eight keys, VLC up for five polls, then VLC down: the failed polls, the offline look,
// then the paused poll's probes.
bool Bench::measureOutage()
{
	for (auto context = mContexts.begin(); context != mContexts.end();)
	{
		const int index = std::atoi(context->c_str() + 4);
		if (index < 8)
		{
			++context;
			continue;
		}
		mDeck.disappear(kActions[index % std::size(kActions)], *context);
		context = mContexts.erase(context);
	}
	if (!mDeck.settle(30s) || !afterNextPoll())
		return false;
	const Clock::time_point upStart = Clock::now();
	const std::uint64_t upBefore = mMeter->cpuNanoseconds();
	for (int i = 0; i < 5; ++i)
		if (!afterNextPoll())
			return false;
	const double up = static_cast<double>(mMeter->cpuNanoseconds() - upBefore) / 1e6 /
	                  std::chrono::duration<double>(Clock::now() - upStart).count();
	const std::uint64_t downBefore = mMeter->cpuNanoseconds();
	mStopVlc();
	std::this_thread::sleep_for(std::chrono::seconds(mOptions.outageSeconds));
	const double down = static_cast<double>(mMeter->cpuNanoseconds() - downBefore) / 1e6 / mOptions.outageSeconds;
	char line[256];
	std::snprintf(line, sizeof(line),
	              "  VLC down for %d s from its end, eight keys: CPU %.3f ms a second, %.2f times that with VLC up "
	              "(%.3f ms)   target: within 2 times\n",
	              mOptions.outageSeconds, down, up > 0 ? down / up : 0.0, up);
	mOutageLine = line;
	return true;
}

bool Bench::run()
{
	mLoadBefore = machineLoad();
	if (!start())
		return false;
	for (const int keys : mOptions.keys)
	{
		if (!showKeys(keys))
			return false;
		Row row{keys, mPollFrames.size(), 0, 0, 0, 0, 0, 0, 0, {0, 0, 0}};
		if (!measureFloor(row) || !measurePolls(row) || !measurePresses(row))
			return false;
		mRows.push_back(row);
		if (keys == 8)
		{
			mFloorPressWall = row.floorWall;
			if (!measureRequests())
				return false;
			if (mOptions.bursts > 0 && !measureBursts())
				return false;
			for (const double rate : kRates)
				if (mOptions.rateWindows > 0 && (mOptions.onlyRate == 0 || rate == mOptions.onlyRate) &&
				    !measureRate(rate))
					return false;
			if (realVlc() && !measurePressToTitle())
				return false;
		}
	}
	if (mStopVlc && mOptions.outageSeconds > 0 && !measureOutage())
		return false;
	mPeakKilobytes = mMeter->peakResidentKilobytes();
	mHost.close();
	mPlugin->waitForExit(10s);
	report();
	return true;
}

void Bench::report() const
{
	std::printf("  machine load (one-minute average) %s before, %s after; %zu-byte answers\n\n", mLoadBefore.c_str(),
	            machineLoad().c_str(), mFloor.answerBytes());
	std::printf("  CPU time a poll (medians): the floor's back to back, at the plugin's pace (one poll every three\n"
	            "  seconds, as cold as the plugin's), and paced with its frames handed over to a second thread as the\n"
	            "  plugin's timer thread hands them to its event loop; the plugin's, and the plugin's as a ratio to each\n"
	            "  floor; CPU time a press (back to back) as a ratio to the floor's back to back; the press round trip\n"
	            "  (keyDown to the last frame of its answer) beside the floor's whole poll (request and frames)\n\n");
	std::printf("  keys frames | floor: back to back, paced, handed over, wall | plugin a poll  ratios               | "
	            "a press   ratio | round trip median, p90   ratio\n");
	for (const Row& row : mRows)
		std::printf("  %4d %6zu | %12.3f ms %6.3f ms %6.3f ms %6.3f ms | %8.3f ms %5.2fx %5.2fx %5.2fx | %6.3f ms %5.2fx | "
		            "%6.2f ms, %6.2f ms %5.2fx\n",
		            row.keys, row.frames, row.floorCpu, row.pacedFloorCpu, row.handedOverFloorCpu, row.floorWall,
		            row.pluginCpu, row.pluginCpu / row.floorCpu, row.pluginCpu / row.pacedFloorCpu,
		            row.pluginCpu / row.handedOverFloorCpu, row.pressCpu, row.pressCpu / row.floorCpu,
		            row.roundTrip.median, row.roundTrip.p90, row.roundTrip.median / row.floorWall);
	if (mRows.size() >= 2)
	{
		const Row& low = mRows.front();
		const Row& high = mRows.back();
		const double frames = static_cast<double>(high.frames - low.frames);
		const double floorFrame = (high.floorCpu - low.floorCpu) * 1000 / frames;
		const double pluginFrame = (high.pluginCpu - low.pluginCpu) * 1000 / frames;
		std::printf("  each further frame (%d to %d keys): floor %.3f us, plugin %.3f us (%.2fx; %.3f us a key)\n",
		            low.keys, high.keys, floorFrame, pluginFrame, pluginFrame / floorFrame,
		            (high.pluginCpu - low.pluginCpu) * 1000 / (high.keys - low.keys));
	}
	for (const Row& row : mRows)
		if (row.keys == 8)
			std::printf("  targets: CPU a poll with 8 keys at most 2.8x the floor (%.2fx back to back, %.2fx paced, %.2fx "
			            "paced and handed over), a further frame at most 3x the floor's\n",
			            row.pluginCpu / row.floorCpu, row.pluginCpu / row.pacedFloorCpu,
			            row.pluginCpu / row.handedOverFloorCpu);
	if (mPeakKilobytes == 0)
		std::printf("  peak resident memory of the plugin: not measured (it is read from /proc, which this system lacks)\n");
	else
		std::printf("  peak resident memory of the plugin: %.2f MB\n", static_cast<double>(mPeakKilobytes) / 1024.0);
	if (!mBurstLine.empty())
		std::printf("\n%s", mBurstLine.c_str());
	for (const std::string& line : mRateLines)
		std::printf("%s", line.c_str());
	if (!mRequestLine.empty())
		std::printf("%s", mRequestLine.c_str());
	std::printf("%s", mTitleLine.c_str());
	std::printf("%s", mOutageLine.c_str());
	std::printf("\n");
}

int fail(const char* inWhat)
{
	std::fprintf(stderr, "benchmark: %s\n", inWhat);
	return 1;
}

std::string readFile(const std::string& inPath)
{
	std::ifstream file(inPath, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
}

int main(int argc, char** argv)
{
	const std::optional<Options> options = parseOptions(argc, argv);
	if (!options)
	{
		printUsage();
		return argc == 2 && std::string(argv[1]) == "--help" ? 0 : 2;
	}
	std::printf("Plugin benchmark: CPU time of the plugin's process (its CPU clock, all threads) beside the floor's "
	            "thread,\nthe floor being a plain-socket client that makes the same request and writes the same frames.\n\n");
	std::fflush(stdout);
	if (options->fake)
	{
		FakeVlcServer vlc;
		vlc.setStatusDocument(nlohmann::json::parse(readFile(TestPaths::sourceDir() + "/tests/data/vlc-status-playing.json")));
		std::printf("Fake VLC (answers the real status of a playing VLC at once):\n");
		Bench bench(*options, "127.0.0.1", vlc.portText(), "benchmark");
		if (!bench.run())
			return fail("the run against the fake VLC failed");
		std::fflush(stdout);
		if (!options->players.empty() && !runPlayersBenchmark(options->players, std::min(options->polls, 4), options->presses))
			return fail("the run with several fake VLCs failed");
		if (!runPlaylistBenchmark(std::min(options->polls, 4)))
			return fail("the run with a long playlist failed");
	}
	if (options->real)
	{
		auto vlc = std::make_unique<RealVlc>();
		if (!vlc->ready())
			return fail(("VLC did not start: " + vlc->report()).c_str());
		VlcConnectionManager client;
		vlc->configure(client);
		nlohmann::json status;
		client.getStatus(status);
		std::printf("Real VLC %s (headless, playing):\n", status.value("version", std::string("(version unknown)")).c_str());
		std::string report;
		Bench bench(*options, vlc->host(), vlc->port(), vlc->password(), [&]() {
			report = vlc->report();
			vlc.reset();
		});
		if (!bench.run())
			return fail(("the run against the real VLC failed: " + (vlc ? vlc->report() : report)).c_str());
	}
	return 0;
}
