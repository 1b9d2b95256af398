#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ChildProcess.h"
#include "FakeVlcServer.h"
#include "HostileDocuments.h"
#include "PluginFrames.h"
#include "PluginLaunch.h"
#include "ResidentMemory.h"
#include "StreamDeckHost.h"
#include "TemporaryFolder.h"
#include "TestPaths.h"
#include "player/VlcConnectionManager.h"
#include "player/VlcStatus.h"
#include "host/ESDConnectionManager.h"
#include "plugin/VlcStreamDeckPlugin.h"

using nlohmann::json;
using namespace HostileDocuments;
using namespace PluginFrames;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace
{
const char* const kLimitsPluginUUID = "LIMITS-PLUGIN-UUID";
const char* const kLimitsDevice = "DEVICE-1";
const char* const kLimitsTitleAction = "com.brisko.vlc.title";

// Ends the plugin as the application does and checks that it went quietly.
void closeAndExpectQuietExit(StreamDeckHost& host, ChildProcess& plugin)
{
	host.close();
	ASSERT_TRUE(plugin.waitForExit(10s)) << "the plugin outlived its connection";
	EXPECT_EQ(plugin.exitStatus(), 0);
	EXPECT_EQ(plugin.standardError(), "");
}
}

// The application information is parsed before anything else: one nested deeper than a
// copy can recurse leaves the language at its default, and the plugin runs as usual.
TEST(PluginLimits, ApplicationInformationNestedTooDeepIsIgnored)
{
	StreamDeckHost host;
	// As deep as one command-line argument can carry (128 KiB on Linux).
	const std::string info = R"({"application":{"language":"de","x":)" + deepArrays(60000) + "}}";
	auto plugin =
	    launchPlugin(pluginArguments(std::to_string(host.port()), kLimitsPluginUUID, "registerPlugin", info));
	ASSERT_TRUE(host.waitForFrame(0).has_value()) << plugin->standardError();

	host.sendText(deviceDidConnect("D1"));
	EXPECT_EQ(host.waitForFrame(1), logLine("device did connect: D1"));
	closeAndExpectQuietExit(host, *plugin);
}

// A strings file nested too deep is read as no strings file: lookups give their keys.
TEST(PluginLimits, AStringsFileNestedTooDeepGivesNoStrings)
{
	TemporaryFolder root("vsd-limits");
	ASSERT_TRUE(root.made());
	const fs::path pluginFolder = root.path() / "Deep.sdPlugin";
	fs::create_directories(pluginFolder / "bin");
	const fs::path builtProbe = TestPaths::localizerProbe();
	const fs::path probe = pluginFolder / "bin" / fs::path("probe").replace_extension(builtProbe.extension());
	fs::copy_file(builtProbe, probe);
	std::ofstream(pluginFolder / "en.json") << R"({"Localization":{"A":"B","deep":)" << deepArrays(200000) << "}}";
	std::ofstream(pluginFolder / "de.json") << R"({"Localization":{"A":"Deutsch"}})";

	for (const auto& [language, lookup] : {std::pair{"en", "A"}, std::pair{"de", "Deutsch"}})
	{
		const auto child = launchProgram(probe.string(), {language, language, "A"});
		ASSERT_TRUE(child->waitForExit(20s));
		EXPECT_EQ(child->exitStatus(), 0) << child->standardError();
		const json report = json::parse(child->standardOutput(), nullptr, false);
		EXPECT_EQ(report.value("lookups", json()), json::array({lookup})) << language;
	}
}

// Everything that peers can do to make the plugin hold memory, at once: 50 title keys and a
// title of 200 KiB, an application that stops reading and sends two million pings and frames
// of empty objects, VLC answering with the costliest body its limit lets through. The
// plugin stays under 64 MB resident and shows the title cut to what a key can show.
TEST(PluginLimits, ThePluginStaysSmallWhateverItsPeersSend)
{
	FakeVlcServer vlc;
	const std::string longTitle(200 * 1024, 't');
	json status = FakeVlcServer::sampleStatus();
	status["information"]["category"]["meta"]["title"] = longTitle;
	vlc.setStatusDocument(status);

	StreamDeckHost host;
	auto plugin = launchPlugin(host.port(), kLimitsPluginUUID);
	ASSERT_TRUE(host.waitForFrame(0).has_value());
	const int keys = 50;
	for (int key = 0; key < keys; ++key)
		host.sendText(keyEvent("willAppear", kLimitsTitleAction, "title-" + std::to_string(key), kLimitsDevice));
	host.sendText(globalSettings("127.0.0.1", vlc.portText(), "secret"));
	const std::string shownTitle = setTitle("title-" + std::to_string(keys - 1),
	                                        longTitle.substr(0, VlcStatus::kMaxSongTitleCharacters));
	ASSERT_TRUE(host.waitForFrame([&](const std::string& frame) { return frame == shownTitle; }, 0, 20s));

	host.pauseReading();
	const bool sanitizers = ResidentMemory::distortedBySanitizers();
	std::string pings;
	for (std::size_t i = 0; i < (sanitizers ? 100000u : 2000000u); ++i)
		pings += std::string("\x89\x00", 2);
	host.sendRaw(pings);
	const std::string objects = emptyObjects(ESDConnectionManager::kMaxIncomingMessageSize);
	for (int frame = 0; frame < 20; ++frame)
		host.sendText(objects);
	vlc.setMode(FakeVlcServer::Mode::Raw);
	vlc.setRawAnswer(httpOk(emptyObjects(VlcConnectionManager::kMaxBodySize)));
	// Two polls with the costly answer, the first of them after all of the above was sent.
	const std::size_t requests = vlc.requestCount();
	ASSERT_TRUE(vlc.waitForRequests(requests + 2, 20s));
	ASSERT_FALSE(plugin->hasExited());

	if (!ResidentMemory::notMeasured())
	{
		EXPECT_LT(ResidentMemory::peak(plugin->pid()), 64u << 20);
	}
	host.resumeReading();
	closeAndExpectQuietExit(host, *plugin);
	if (const char* reason = ResidentMemory::notMeasured())
		GTEST_SKIP() << reason;
}

// Controls cost the plugin what it reads of them, not what the application sends: 300 keys whose
// settings fill a frame each, then 100,000 keys that come and go, then more keys than the plugin
// follows. It keeps under 64 MB, says once for each key beyond its bound that it does not follow
// it, and still shows the followed keys.
TEST(PluginLimits, ControlsCostWhatThePluginReadsOfThem)
{
	FakeVlcServer vlc;
	StreamDeckHost host;
	auto plugin = launchPlugin(host.port(), kLimitsPluginUUID);
	ASSERT_TRUE(host.waitForFrame(0).has_value());
	host.sendText(globalSettings("127.0.0.1", vlc.portText(), "secret"));
	const auto handled = [&](const std::string& inMark) {
		host.sendText(deviceDidConnect(inMark));
		const std::string line = logLine("device did connect: " + inMark);
		return host.waitForFrame([&](const std::string& inFrame) { return inFrame == line; }, 0, 60s).has_value();
	};

	const char* const actions[] = {"com.brisko.vlc.time", "com.brisko.vlc.seekback", "com.brisko.vlc.hotkey",
	                               "com.brisko.vlc.title", "com.brisko.vlc.volumedial"};
	// The costliest settings a frame can carry: tens of thousands of empty objects.
	const json heavy = {{"seconds", 30}, {"show", "total"}, {"padding", json::parse(emptyObjects(60 * 1024))}};
	for (int key = 0; key < 300; ++key)
		host.sendText(keyEvent("willAppear", actions[key % 5], "heavy-" + std::to_string(key), kLimitsDevice,
		                       {{"settings", heavy}}));
	ASSERT_TRUE(handled("heavy"));

	const std::string longContext(900, 'c');
	const std::size_t cycles = ResidentMemory::distortedBySanitizers() ? 10000 : 100000;
	for (std::size_t key = 0; key < cycles; ++key)
	{
		const std::string context = longContext + std::to_string(key);
		const char* action = actions[key % 5];
		host.sendText(keyEvent("willAppear", action, context, kLimitsDevice, {{"settings", {{"seconds", 5}}}}));
		host.sendText(keyEvent("willDisappear", action, context, kLimitsDevice));
	}
	ASSERT_TRUE(handled("cycles"));

	const std::size_t beyond = 10;
	const std::size_t more = VlcStreamDeckPlugin::kMaxControls - 300 + beyond;
	for (std::size_t key = 0; key < more; ++key)
		host.sendText(keyEvent("willAppear", "com.brisko.vlc.next", longContext + std::to_string(key), kLimitsDevice));
	host.sendText(keyEvent("willAppear", "com.brisko.vlc.next", std::string(1025, 'x'), kLimitsDevice));
	ASSERT_TRUE(handled("beyond"));

	std::size_t notFollowed = 0;
	for (const std::string& frame : host.frames())
		if (loggedText(frame).rfind("not followed: ", 0) == 0)
			++notFollowed;
	EXPECT_EQ(notFollowed, beyond + 1);
	const std::vector<std::string> frames = host.frames();
	EXPECT_EQ(std::count(frames.begin(), frames.end(),
	                     logLine("not followed: a control of com.brisko.vlc.next with a context longer than 1024 bytes")),
	          1);

	// The followed keys still show what VLC says.
	const std::size_t from = host.frames().size();
	json longer = FakeVlcServer::sampleStatus();
	longer["length"] = 30;
	vlc.setStatusDocument(longer);
	const std::string shown = setTitle("heavy-0", "0:30");
	EXPECT_TRUE(host.waitForFrame([&](const std::string& inFrame) { return inFrame == shown; }, from, 20s));
	ASSERT_FALSE(plugin->hasExited());
	if (!ResidentMemory::distortedBySanitizers())
	{
		EXPECT_LT(ResidentMemory::peak(plugin->pid()), 64u << 20);
	}
	closeAndExpectQuietExit(host, *plugin);
}

// Sixteen VLCs each send a playlist of nearly 4 MiB to a playlist item key of theirs: the plugin
// as a whole stays under 64 MB, however many players read their playlists at once.
TEST(PluginLimits, SixteenPlayersWithLargePlaylistsShareOneBudget)
{
	const std::size_t players = 16;
	// The most items whose document stays within the playlist's body limit.
	std::size_t low = 1;
	std::size_t high = 40000;
	while (low + 1 < high)
	{
		const std::size_t middle = (low + high) / 2;
		(FakeVlcServer::playlistOf(middle, 1).size() <= VlcConnectionManager::kMaxPlaylistBodySize ? low : high) = middle;
	}
	const std::string playlist = FakeVlcServer::playlistOf(low, 1);
	ASSERT_GT(playlist.size(), VlcConnectionManager::kMaxPlaylistBodySize - 4096);

	std::vector<std::unique_ptr<FakeVlcServer>> vlcs;
	json further = json::array();
	for (std::size_t player = 0; player < players; ++player)
	{
		vlcs.push_back(std::make_unique<FakeVlcServer>());
		vlcs.back()->setPlaylist(playlist);
		if (player > 0)
			further.push_back({{"id", "0000000" + std::string(1, "0123456789abcdef"[player])},
			                   {"host", "127.0.0.1"},
			                   {"port", vlcs.back()->portText()},
			                   {"password", "secret"}});
	}
	StreamDeckHost host;
	auto plugin = launchPlugin(host.port(), kLimitsPluginUUID);
	ASSERT_TRUE(host.waitForFrame(0).has_value());
	for (std::size_t player = 0; player < players; ++player)
	{
		const std::string id = player == 0 ? "" : further[player - 1]["id"].get<std::string>();
		host.sendText(keyEvent("willAppear", "com.brisko.vlc.playlistitem", "item-" + std::to_string(player),
		                       kLimitsDevice, {{"settings", {{"player", id}, {"position", 1}}}}));
	}
	host.sendText(json{{"event", "didReceiveGlobalSettings"},
	                   {"payload",
	                    {{"settings",
	                      {{"vlcHost", "127.0.0.1"},
	                       {"vlcPort", vlcs[0]->portText()},
	                       {"vlcPassword", "secret"},
	                       {"vlcPlayers", further}}}}}}
	                  .dump());
	// Every player reads its playlist (or is refused it unsent while the others hold the budget)
	// before its next poll, which each one has made once two polls came after the settings'.
	for (const std::unique_ptr<FakeVlcServer>& vlc : vlcs)
		ASSERT_TRUE(vlc->waitForRequests(1, 20s));
	for (int poll = 0; poll < 2; ++poll)
	{
		std::vector<std::size_t> counts;
		for (const std::unique_ptr<FakeVlcServer>& vlc : vlcs)
			counts.push_back(vlc->requestCount());
		for (std::size_t player = 0; player < players; ++player)
			ASSERT_TRUE(vlcs[player]->waitForRequests(counts[player] + 1, 20s)) << player;
	}
	std::size_t read = 0;
	for (const std::unique_ptr<FakeVlcServer>& vlc : vlcs)
	{
		const std::vector<std::string> requests = vlc->requests();
		read += std::any_of(requests.begin(), requests.end(), [](const std::string& inRequest) {
			return inRequest.rfind("GET /requests/playlist.json", 0) == 0;
		});
	}
	EXPECT_GE(read, 2u) << "the budget holds the playlists of several players at once";
	ASSERT_FALSE(plugin->hasExited());
	if (!ResidentMemory::notMeasured())
	{
		EXPECT_LT(ResidentMemory::peak(plugin->pid()), 64u << 20);
	}
	closeAndExpectQuietExit(host, *plugin);
	if (const char* reason = ResidentMemory::notMeasured())
		GTEST_SKIP() << reason;
}
