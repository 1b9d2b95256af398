#include <gtest/gtest.h>

#include <functional>

#include "ChildProcess.h"
#include "DeckScript.h"
#include "FakeVlcServer.h"
#include "FreePort.h"
#include "PluginFrames.h"
#include "PluginLaunch.h"
#include "StreamDeckHost.h"

using namespace PluginFrames;
using namespace std::chrono_literals;
using Arguments = std::vector<std::string>;

namespace
{
const char* const kUUID = "PLUGIN-UUID";  // the one pluginArguments gives by default

// The plugin must end with status `status`, and must never write to either stream.
void expectQuietExit(ChildProcess& plugin, int status, const std::string& what)
{
	ASSERT_TRUE(plugin.waitForExit(20s)) << what << ": still running";
	EXPECT_EQ(plugin.exitStatus(), status) << what;
	EXPECT_EQ(plugin.terminatingSignal(), 0) << what;
	EXPECT_EQ(plugin.standardOutput(), "") << what;
	EXPECT_EQ(plugin.standardError(), "") << what;
}
}

TEST(PluginExecutable, RefusesABadCommandLineWithStatusOneAndWithoutConnecting)
{
	StreamDeckHost host;
	const std::string port = std::to_string(host.port());
	struct Case
	{
		const char* name;
		Arguments arguments;
	};
	const Case cases[] = {
		{"no arguments", {}},
		{"three pairs", {"-port", port, "-pluginUUID", "u", "-registerEvent", "r"}},
		{"a ninth argument", {"-port", port, "-pluginUUID", "u", "-registerEvent", "r", "-info", kApplicationInfo, "x"}},
		{"port of letters", pluginArguments("abc")},
		{"port zero", pluginArguments("0")},
		{"port empty", pluginArguments("")},
		{"empty UUID", pluginArguments(port, "")},
		{"empty event", pluginArguments(port, "u", "")},
		{"empty info", pluginArguments(port, "u", "r", "")},
		{"option in other letter case", {"-Port", port, "-pluginUUID", "u", "-registerEvent", "r", "-info", kApplicationInfo}},
		{"unknown option", {"-port", port, "-uuid", "u", "-registerEvent", "r", "-info", kApplicationInfo}},
		{"value in an option position", {"-port", port, "u", "-pluginUUID", "-registerEvent", "r", "-info", kApplicationInfo}},
		{"option given twice", {"-port", port, "-pluginUUID", "u", "-pluginUUID", "v", "-info", kApplicationInfo}},
	};
	for (const Case& c : cases)
	{
		auto plugin = launchPlugin(c.arguments);
		expectQuietExit(*plugin, 1, c.name);
	}
	EXPECT_EQ(host.connectionCount(), 0);
}

TEST(PluginExecutable, EndsWithStatusZeroWhenItCannotConnect)
{
	const char* const cases[] = {"65536", "-1", "99999999999"};
	for (const char* port : cases)
	{
		auto plugin = launchPlugin(pluginArguments(port));
		expectQuietExit(*plugin, 0, port);
	}
	auto plugin = launchPlugin(pluginArguments(freePort()));
	expectQuietExit(*plugin, 0, "nothing listens");
}

TEST(PluginExecutable, RegistersWithTheExactFrameAndEndsWhenTheHostCloses)
{
	struct Case
	{
		const char* name;
		std::function<Arguments(const std::string& port)> arguments;
		std::string registration;
	};
	const Case cases[] = {
		{"usual order", [](const std::string& port) { return pluginArguments(port); },
		 registration("registerPlugin", kUUID)},
		{"reversed order",
		 [](const std::string& port) {
			 return Arguments{"-info", kApplicationInfo, "-registerEvent", "reg", "-pluginUUID", "u", "-port", port};
		 },
		 registration("reg", "u")},
		{"values that need escaping",
		 [](const std::string& port) { return pluginArguments(port, "a\"b\\c \xc3\xa9\xe6\x97\xa5", "r\te"); },
		 "{\"event\":\"r\\te\",\"uuid\":\"a\\\"b\\\\c \xc3\xa9\xe6\x97\xa5\"}"},
		{"port followed by letters", [](const std::string& port) { return pluginArguments(port + "abc"); },
		 registration("registerPlugin", kUUID)},
		{"port with white space and sign", [](const std::string& port) { return pluginArguments(" +" + port); },
		 registration("registerPlugin", kUUID)},
		{"info not JSON", [](const std::string& port) { return pluginArguments(port, "u", "r", "{not json"); },
		 registration("r", "u")},
		{"info an array", [](const std::string& port) { return pluginArguments(port, "u", "r", "[1]"); },
		 registration("r", "u")},
		{"language that names a path",
		 [](const std::string& port) { return pluginArguments(port, "u", "r", R"({"application":{"language":"../../x"}})"); },
		 registration("r", "u")},
	};
	for (const Case& c : cases)
	{
		StreamDeckHost host;
		const std::string port = std::to_string(host.port());
		auto plugin = launchPlugin(c.arguments(port));
		ASSERT_TRUE(host.waitForConnection()) << c.name;
		EXPECT_EQ(host.waitForFrame(0), c.registration) << c.name;
		EXPECT_EQ(host.requestTarget(), "/") << c.name;
		EXPECT_EQ(host.requestHost(), "127.0.0.1:" + port) << c.name;

		host.close();
		expectQuietExit(*plugin, 0, c.name);
		EXPECT_EQ(host.frames().size(), 1u) << c.name;
		EXPECT_EQ(host.connectionCount(), 1) << c.name << ": the plugin reconnected";
	}
}

TEST(PluginExecutable, RoutesEventsToThePluginAndSurvivesMalformedFrames)
{
	StreamDeckHost host;
	auto plugin = launchPlugin(host.port(), kUUID);
	ASSERT_TRUE(host.waitForFrame(0).has_value());

	const auto expectReply = [&](const std::string& sent, const std::string& reply) {
		const std::size_t seen = host.frames().size();
		host.sendText(sent);
		EXPECT_EQ(host.waitForFrame(seen), reply) << sent;
	};
	expectReply(deviceDidConnect("D1"), logLine("device did connect: D1"));

	host.sendBinary(R"({"event":"deviceDidConnect","device":"binary"})");
	host.sendText("not JSON");
	host.sendText(R"([{"event":"deviceDidConnect","device":"array"}])");
	host.sendText(R"({"event":"deviceDidConnect","device":7})");
	host.sendText('"' + std::string(60 * 1024, 'x') + '"');
	host.sendText(keyEvent("keyDown", "com.example.unknown", "C", "D1"));
	EXPECT_EQ(host.waitForFrame(2), logLine("device did connect: "));
	EXPECT_EQ(host.waitForFrame(3), logLine("key pressed: com.example.unknown"));

	const std::size_t seen = host.frames().size();
	host.sendText(keyEvent("willAppear", kNext, "C", "D1"));
	EXPECT_EQ(host.waitForFrame(seen), logLine("will appear for action: com.brisko.vlc.next"));
	EXPECT_EQ(host.waitForFrame(seen + 1), getGlobalSettings(kUUID, "D1"));

	host.close();
	expectQuietExit(*plugin, 0, "after the host closed");
}

TEST(PluginExecutable, EndsWhenTheConnectionBreaks)
{
	struct Case
	{
		const char* name;
		std::function<void(StreamDeckHost&)> breakConnection;
	};
	const Case cases[] = {
		{"dropped without a close handshake", [](StreamDeckHost& host) { host.drop(); }},
		// The WebSocket protocol fails a connection whose text frame is not UTF-8.
		{"text frame that is not UTF-8", [](StreamDeckHost& host) { host.sendText("{\"event\":\"keyDown\xff\"}"); }},
	};
	for (const Case& c : cases)
	{
		StreamDeckHost host;
		auto plugin = launchPlugin(host.port(), kUUID);
		ASSERT_TRUE(host.waitForFrame(0).has_value()) << c.name;
		c.breakConnection(host);
		expectQuietExit(*plugin, 0, c.name);
		EXPECT_EQ(host.connectionCount(), 1) << c.name;
	}
}

TEST(PluginExecutable, EndsPromptlyWhileTheTimerThreadWaitsOnAStalledVlc)
{
	FakeVlcServer vlc;
	vlc.setMode(FakeVlcServer::Mode::NeverAnswer);
	StreamDeckHost host;
	DeckScript deck(host);
	auto plugin = launchPlugin(host.port(), kUUID);
	ASSERT_TRUE(host.waitForFrame(0).has_value());

	deck.appear(kPlay, "C");
	deck.sendSettings("127.0.0.1", vlc.portText(), "secret");
	// The settings make one request on the event-loop thread; every further one comes
	// from the timer thread, so with the third the event loop is idle and the timer waits.
	ASSERT_TRUE(vlc.waitForRequests(3, 30s));

	host.close();
	ASSERT_TRUE(host.waitForDisconnect(10s));
	expectQuietExit(*plugin, 0, "closed during a stalled poll");
	for (const std::string& frame : host.frames())
		EXPECT_EQ(frame.find("secret"), std::string::npos) << frame;
}
