#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <boost/beast.hpp>
#include <csignal>

#include <filesystem>
#include <fstream>

#include "ChildProcess.h"
#include "DeckScript.h"
#include "PluginFrames.h"
#include "StreamDeckHost.h"
#include "TemporaryFolder.h"

using namespace std::chrono_literals;

namespace
{
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = boost::asio::ip::tcp;

// A WebSocket client connected to the host, for tests that play the plugin frame by frame.
struct HandMadePlugin
{
	explicit HandMadePlugin(StreamDeckHost& inHost)
	{
		ws.next_layer().connect({boost::asio::ip::make_address("127.0.0.1"), inHost.port()});
		ws.handshake("127.0.0.1:" + std::to_string(inHost.port()), "/");
	}

	boost::asio::io_context ioc;
	websocket::stream<tcp::socket> ws{ioc};
};

struct ShellCase
{
	const char* script;
	int exitStatus;
	int signal;
	const char* out;
	const char* err;
};
}

TEST(ChildProcess, ReportsStatusAndKeepsTheTwoStreamsApart)
{
	const ShellCase cases[] = {
		{"exit 0", 0, 0, "", ""},
		{"printf out; printf err >&2; exit 3", 3, 0, "out", "err"},
		{"printf \"$VSD_PROBE\"", 0, 0, "probe value", ""},
		{"pwd", 0, 0, "/tmp\n", ""},
		{"kill -TERM $$", -1, SIGTERM, "", ""},
	};
	for (const ShellCase& c : cases)
	{
		ChildProcess child("/bin/sh", {"-c", c.script}, "/tmp", {"VSD_PROBE=probe value"});
		ASSERT_TRUE(child.started()) << c.script;
		ASSERT_TRUE(child.waitForExit(10s)) << c.script;
		EXPECT_EQ(child.exitStatus(), c.exitStatus) << c.script;
		EXPECT_EQ(child.terminatingSignal(), c.signal) << c.script;
		EXPECT_EQ(child.standardOutput(), c.out) << c.script;
		EXPECT_EQ(child.standardError(), c.err) << c.script;
	}
}

TEST(ChildProcess, KillsAChildThatOutlivesTheTimeoutAndTakesSignals)
{
	ChildProcess slow("/bin/sleep", {"30"});
	EXPECT_FALSE(slow.waitForExit(100ms));
	EXPECT_EQ(slow.terminatingSignal(), SIGKILL);

	ChildProcess signalled("/bin/sleep", {"30"});
	signalled.sendSignal(SIGINT);
	ASSERT_TRUE(signalled.waitForExit(10s));
	EXPECT_EQ(signalled.terminatingSignal(), SIGINT);

	ChildProcess missing("/nonexistent/program", {});
	EXPECT_FALSE(missing.started());
	EXPECT_FALSE(missing.waitForExit(10ms));
}

TEST(StreamDeckHost, RecordsTextFramesAndSendsFramesAndClose)
{
	StreamDeckHost host;
	HandMadePlugin client(host);
	ASSERT_TRUE(host.waitForConnection());
	EXPECT_EQ(host.requestTarget(), "/");

	client.ws.text(true);
	client.ws.write(boost::asio::buffer(std::string(R"({"event":"one"})")));
	client.ws.binary(true);
	client.ws.write(boost::asio::buffer(std::string("ignored")));
	client.ws.text(true);
	client.ws.write(boost::asio::buffer(std::string(R"({"event":"two"})")));
	EXPECT_EQ(host.waitForFrame(StreamDeckHost::hasEvent("two")), R"({"event":"two"})");
	EXPECT_EQ(host.frames(), (std::vector<std::string>{R"({"event":"one"})", R"({"event":"two"})"}));
	EXPECT_FALSE(host.waitForFrame(StreamDeckHost::hasEvent("one"), 1, 50ms));

	host.sendText("to plugin");
	host.sendBinary(std::string("\0\1", 2));
	host.close();
	beast::flat_buffer buffer;
	client.ws.read(buffer);
	EXPECT_TRUE(client.ws.got_text());
	EXPECT_EQ(beast::buffers_to_string(buffer.data()), "to plugin");
	buffer.consume(buffer.size());
	client.ws.read(buffer);
	EXPECT_TRUE(client.ws.got_binary());
	EXPECT_EQ(beast::buffers_to_string(buffer.data()), std::string("\0\1", 2));
	beast::error_code ec;
	client.ws.read(buffer, ec);
	EXPECT_EQ(ec, websocket::error::closed);
	EXPECT_TRUE(host.waitForDisconnect());
}

TEST(StreamDeckHost, SendsTextsTogetherAsWholeFramesOfEveryLength)
{
	StreamDeckHost host;
	HandMadePlugin client(host);
	ASSERT_TRUE(host.waitForConnection());

	// The three ways a frame header gives the payload's length: in 7 bits, 16 bits, 64 bits.
	const std::vector<std::string> texts{"", "short", std::string(125, 'a'), std::string(126, 'b'),
	                                     std::string(65535, 'c'), std::string(65536, 'd')};
	host.sendTextsTogether(texts);
	host.sendText("after");
	for (const std::string& expected : texts)
	{
		beast::flat_buffer buffer;
		client.ws.read(buffer);
		EXPECT_TRUE(client.ws.got_text());
		EXPECT_EQ(beast::buffers_to_string(buffer.data()), expected) << expected.size() << " bytes";
	}
	beast::flat_buffer buffer;
	client.ws.read(buffer);
	EXPECT_EQ(beast::buffers_to_string(buffer.data()), "after");
}

// A deck script whose plugin never handles the barrier must not pass for one that sent
// nothing: a test comparing framesSince with an empty list has to fail.
TEST(DeckScript, ReportsAPluginThatDoesNotAnswerTheBarrier)
{
	StreamDeckHost host;
	HandMadePlugin client(host);
	ASSERT_TRUE(host.waitForConnection());
	client.ws.write(boost::asio::buffer(PluginFrames::logLine("before")));
	ASSERT_TRUE(host.waitForFrame(0));

	DeckScript deck(host);
	EXPECT_FALSE(deck.settle(50ms));
	const std::vector<std::string> frames = deck.framesSince(0, 50ms);
	ASSERT_EQ(frames.size(), 2u);
	EXPECT_EQ(frames[0], PluginFrames::logLine("before"));
	EXPECT_NE(frames[1].find("did not answer"), std::string::npos) << frames[1];

	// The barrier carries a fresh device name each time; its log line answers it.
	beast::flat_buffer buffer;
	client.ws.read(buffer);
	const std::string first = beast::buffers_to_string(buffer.data());
	buffer.consume(buffer.size());
	client.ws.read(buffer);
	EXPECT_NE(first, beast::buffers_to_string(buffer.data()));
	EXPECT_EQ(first, PluginFrames::deviceDidConnect("sync-1"));
}

TEST(TemporaryFolder, IsFreshAndGoesWithEverythingInIt)
{
	std::filesystem::path kept;
	{
		TemporaryFolder first("vsd-support");
		TemporaryFolder second("vsd-support");
		ASSERT_TRUE(first.made());
		ASSERT_TRUE(second.made());
		EXPECT_NE(first.path(), second.path());
		EXPECT_TRUE(std::filesystem::is_empty(first.path()));
		EXPECT_EQ(first.path().filename().string().rfind("vsd-support-", 0), 0u) << first.path();

		kept = first.path();
		std::filesystem::create_directories(kept / "a" / "b");
		std::ofstream(kept / "a" / "b" / "file") << "text";
	}
	EXPECT_FALSE(std::filesystem::exists(kept));
}
