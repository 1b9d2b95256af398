#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "FakeVlcServer.h"
#include "PluginFrames.h"
#include "PluginLaunch.h"
#include "StreamDeckHost.h"
#include "TestPaths.h"

using namespace PluginFrames;
using namespace std::chrono_literals;
using Mode = FakeVlcServer::Mode;

namespace
{
// The settings name a VLC that fails in the case's way; every failure must reach the
// property inspector of the visible key and the log, on a system in any language.
struct ReportCase
{
	const char* name;
	std::optional<Mode> mode;  // none: nothing listens on VLC's port
	bool french;
	const char* message;
	const char* logStart;
};

// A French system with a UTF-8 terminal: the system's error texts are French, and
// Windows gives them in its ANSI code page unless asked for UTF-8.
const std::vector<std::string> kFrench = {"LC_ALL=", "LANG=fr_FR.UTF-8", "LC_MESSAGES=fr_FR.UTF-8"};

const char* const kConnectionError = "Error connecting to VLC Server.";
const char* const kUnknownError = "Received Unknown Error from Server.";
}

TEST(PluginErrorReports, EveryFailureReachesThePropertyInspectorAndTheLog)
{
	const ReportCase cases[] = {
		{"wrong password", Mode::Unauthorized, false, "Authentication to VLC Server failed.",
		 "update status failed: Authentication to VLC Server failed."},
		{"forbidden", Mode::Forbidden, false, kUnknownError, "update status failed: Received Unknown Error from Server: 403"},
		{"not JSON", Mode::NotJson, false, kUnknownError, "update status failed: Received Unknown Error from Server: "},
		{"closed at once", Mode::CloseAtOnce, false, kConnectionError, "update status failed: Error connecting to VLC Server: "},
		{"nothing listens", std::nullopt, false, kConnectionError,
		 "update status failed: Error connecting to VLC Server: connect: "},
		{"nothing listens, French system", std::nullopt, true, kConnectionError,
		 "update status failed: Error connecting to VLC Server: connect: "},
	};
	for (const ReportCase& c : cases)
	{
		auto vlc = std::make_unique<FakeVlcServer>();
		const std::string vlcPort = vlc->portText();
		if (c.mode)
			vlc->setMode(*c.mode);
		else
			vlc.reset();

		StreamDeckHost host;
		const std::string uuid = "\xe6\x97\xa5\xe6\x9c\xac-UUID";
		auto plugin = launchPlugin(host.port(), uuid, c.french ? kFrench : std::vector<std::string>{});
		ASSERT_TRUE(host.waitForFrame(0)) << c.name;
		host.sendText(keyEvent("willAppear", "com.brisko.vlc.play", "play", "DEVICE-1"));
		// The key's settings page is open: the state message reaches open pages only.
		host.sendText(R"({"event":"propertyInspectorDidAppear","action":"com.brisko.vlc.play","context":"play",)"
		              R"("device":"DEVICE-1"})");
		const std::string askForSettings = getGlobalSettings(uuid, "DEVICE-1");
		ASSERT_TRUE(host.waitForFrame([&](const std::string& frame) { return frame == askForSettings; }, 0, 20s))
		    << c.name;
		const std::size_t from = host.frames().size();
		host.sendText(globalSettings("127.0.0.1", vlcPort, "password"));

		EXPECT_TRUE(host.waitForFrame([&](const std::string& frame) { return frame == stateMessage("play", c.message); },
		                              from, 20s))
		    << c.name;
		const auto logged = host.waitForFrame(
		    [&](const std::string& frame) { return loggedText(frame).rfind(c.logStart, 0) == 0; }, from, 20s);
		EXPECT_TRUE(logged) << c.name;
		// Wine takes the locale from the environment: the text must be the French one.
		if (logged && c.french && !TestPaths::pluginLauncher().empty())
		{
			EXPECT_NE(loggedText(*logged).find("Connexion refus\xc3\xa9"), std::string::npos) << *logged;
		}

		host.close();
		ASSERT_TRUE(plugin->waitForExit(20s)) << c.name;
		EXPECT_EQ(plugin->exitStatus(), 0) << c.name;
		EXPECT_EQ(plugin->standardError(), "") << c.name;
	}
}
