#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <string>

#include "ChildProcess.h"
#include "DeckScript.h"
#include "FakeVlcServer.h"
#include "PluginFrames.h"
#include "PluginLaunch.h"
#include "StreamDeckHost.h"

using namespace PluginFrames;
using namespace std::chrono_literals;

namespace
{
// Below the VLC client's 3-second limit: an end that waited for the request in flight
// would take about that long; and below the WebSocket library's own 5-second wait for the
// application to end the connection after a close handshake.
const auto kPromptEnd = 2500ms;
// What the application hears of the plugin's end: the status code of the plugin's close
// frame, or nothing read at all.
constexpr int kNothingRead = -1;
}

TEST(PluginEnd, TheProcessEndsAtOnceWhateverWaitsForVlc)
{
	struct Case
	{
		const char* name;
		std::function<void(StreamDeckHost&, ChildProcess&)> end;
		int closeCode;
	};
	const Case cases[] = {
		{"the host closes the connection", [](StreamDeckHost& host, ChildProcess&) { host.close(); }, 1000},
		{"the host sends a close frame, then reads nothing and keeps the connection",
		 [](StreamDeckHost& host, ChildProcess&) { host.closeAndStopReading(); }, kNothingRead},
		{"SIGTERM, as OpenDeck sends when it quits",
		 [](StreamDeckHost&, ChildProcess& plugin) { plugin.sendSignal(SIGTERM); }, 1001},
		{"SIGINT", [](StreamDeckHost&, ChildProcess& plugin) { plugin.sendSignal(SIGINT); }, 1001},
		{"SIGTERM while the host hangs, reading nothing and closing nothing",
		 [](StreamDeckHost& host, ChildProcess& plugin) {
			 host.stopReading();
			 plugin.sendSignal(SIGTERM);
		 },
		 kNothingRead},
	};
	for (const Case& c : cases)
	{
		FakeVlcServer vlc;
		vlc.setMode(FakeVlcServer::Mode::NeverAnswer);
		StreamDeckHost host;
		auto plugin = launchPlugin(host.port(), "END-PLUGIN-UUID");
		ASSERT_TRUE(host.waitForFrame(0)) << c.name;

		// No password: nothing but the press asks VLC for anything.
		DeckScript deck(host);
		deck.sendSettings("127.0.0.1", vlc.portText(), "");
		deck.appear(kNext, "k");
		deck.press(kNext, "k");
		ASSERT_TRUE(vlc.waitForRequests(1)) << c.name;

		const auto ending = std::chrono::steady_clock::now();
		c.end(host, *plugin);
		ASSERT_TRUE(plugin->waitForExit(10s)) << c.name;
		EXPECT_LT(std::chrono::steady_clock::now() - ending, kPromptEnd) << c.name << ": the end waited for VLC or for the close handshake";
		EXPECT_EQ(plugin->exitStatus(), 0) << c.name;
		EXPECT_EQ(plugin->terminatingSignal(), 0) << c.name;
		EXPECT_EQ(plugin->standardOutput(), "") << c.name;
		EXPECT_EQ(plugin->standardError(), "") << c.name;
		if (c.closeCode != kNothingRead)
		{
			EXPECT_TRUE(host.waitForDisconnect()) << c.name;
			EXPECT_EQ(host.closeCode(), c.closeCode) << c.name;
		}
	}
}
