// Measures reading the status fields from VLC's answer text, beside the strict parse of the
// whole document: the captured status of a playing file, and a status of a file with many
// long tags (about 200 KB, where VLC's answer may go up to 256 KiB). Prints the CPU time of
// one read, the best of several rounds.
//
//     build/release/tests/bench/status_reader_benchmark
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "TestPaths.h"
#include "ThreadClock.h"
#include "common/EPLJSONParser.h"
#include "player/VlcStatusReader.h"

using nlohmann::json;

namespace
{
// Nanoseconds a call, the best of the rounds.
double nanosecondsPerCall(const std::function<void()>& inCall, int inCalls)
{
	double best = 1e30;
	for (int round = 0; round < 7; ++round)
	{
		const std::uint64_t start = threadCpuNanoseconds();
		for (int call = 0; call < inCalls; ++call)
			inCall();
		best = std::min(best, static_cast<double>(threadCpuNanoseconds() - start) / inCalls);
	}
	return best;
}

std::string capturedText(const std::string& inName)
{
	std::ifstream file(TestPaths::sourceDir() + "/tests/data/" + inName);
	return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The playing status with a few hundred long tags in its meta and in stream categories, as
// VLC lists them for a file with lyrics, comments and many streams.
std::string taggedText(const std::string& inPlaying)
{
	json document = json::parse(inPlaying);
	json& category = document["information"]["category"];
	for (int tag = 0; tag < 300; ++tag)
	{
		std::string text = "Ligne " + std::to_string(tag) + " \u00e9t\u00e9 \"quoted\" \\ tab\t \U0001F3B5 ";
		while (text.size() < 400)
			text += "lorem ipsum dolor sit amet ";
		category["meta"]["LYRICS_" + std::to_string(tag)] = text;
	}
	for (int stream = 1; stream < 40; ++stream)
		category["Stream " + std::to_string(stream)] = {{"Type", "Subtitle"}, {"Language", "Fran\u00e7ais"},
		                                                {"Codec", "Text subtitles with various tags (subt)"},
		                                                {"Bitrate", 0.000123 * stream}, {"Frame_rate", 23.976}};
	document["stats"]["readbytes"] = 123456789012;
	return document.dump(2);
}

void report(const char* inWhat, const std::string& inText)
{
	const int calls = std::max(20, static_cast<int>(20000000 / inText.size()));
	json fields;
	const double read = nanosecondsPerCall([&] { VlcStatusReader::Read(inText, fields); }, calls);
	json document;
	const double parse = nanosecondsPerCall([&] { EPLJSONParser::Parse(inText, document); }, calls);
	std::printf("%-22s %8zu bytes  read %10.0f ns (%6.1f MB/s)  strict parse %10.0f ns  parse/read %5.1fx\n", inWhat,
	            inText.size(), read, static_cast<double>(inText.size()) / read * 1e3, parse, parse / read);
}
}

int main()
{
	const std::string playing = capturedText("vlc-status-playing.json");
	if (playing.empty())
	{
		std::fprintf(stderr, "status_reader_benchmark: no tests/data/vlc-status-playing.json\n");
		return 1;
	}
	report("playing status", playing);
	report("tagged status", taggedText(playing));
	return 0;
}
