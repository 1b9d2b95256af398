#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <boost/asio.hpp>

#include "ChildProcess.h"
#include "StreamDeckHost.h"
#include "TestPaths.h"

using namespace std::chrono_literals;
using Arguments = std::vector<std::string>;

namespace
{
const std::string kInfo = R"({"application":{"language":"en","platform":"linux"}})";

Arguments pluginArguments(const std::string& port, const std::string& uuid = "ABC-123",
                          const std::string& event = "registerPlugin", const std::string& info = kInfo)
{
	return {"-port", port, "-pluginUUID", uuid, "-registerEvent", event, "-info", info};
}

// A port on which nothing listens (it was free a moment ago).
std::string closedPort()
{
	boost::asio::io_context ioc;
	boost::asio::ip::tcp::acceptor acceptor(ioc, {boost::asio::ip::make_address("127.0.0.1"), 0});
	return std::to_string(acceptor.local_endpoint().port());
}

// Runs the plugin executable from inside its plugin folder, as the application does.
std::unique_ptr<ChildProcess> startPlugin(const Arguments& arguments)
{
	return std::make_unique<ChildProcess>(TestPaths::pluginExecutable(), arguments, TestPaths::pluginFolder());
}

// The plugin must end with status `status`, and must never write to either stream.
void expectQuietExit(ChildProcess& plugin, int status, const std::string& what)
{
	ASSERT_TRUE(plugin.waitForExit(20s)) << what << ": still running";
	EXPECT_EQ(plugin.exitStatus(), status) << what;
	EXPECT_EQ(plugin.terminatingSignal(), 0) << what;
	EXPECT_EQ(plugin.standardOutput(), "") << what;
	EXPECT_EQ(plugin.standardError(), "") << what;
}

// A VLC web interface that accepts connections and never answers, counting them.
class StalledServer
{
public:
	StalledServer() : mAcceptor(mIoc, {boost::asio::ip::make_address("127.0.0.1"), 0})
	{
		accept();
		mThread = std::thread([this] { mIoc.run(); });
	}
	~StalledServer()
	{
		mIoc.stop();
		mThread.join();
	}
	std::string port() const { return std::to_string(mAcceptor.local_endpoint().port()); }
	bool waitForConnections(int count, std::chrono::milliseconds timeout)
	{
		const auto deadline = std::chrono::steady_clock::now() + timeout;
		while (mAccepted.load() < count && std::chrono::steady_clock::now() < deadline)
			std::this_thread::sleep_for(10ms);
		return mAccepted.load() >= count;
	}

private:
	void accept()
	{
		mAcceptor.async_accept([this](boost::system::error_code ec, boost::asio::ip::tcp::socket socket) {
			if (ec)
				return;
			mHeld.push_back(std::move(socket));
			++mAccepted;
			accept();
		});
	}

	boost::asio::io_context mIoc;
	boost::asio::ip::tcp::acceptor mAcceptor;
	std::vector<boost::asio::ip::tcp::socket> mHeld;
	std::atomic<int> mAccepted{0};
	std::thread mThread;
};
}

TEST(PluginProcess, RefusesABadCommandLineWithStatusOneAndWithoutConnecting)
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
		{"a ninth argument", {"-port", port, "-pluginUUID", "u", "-registerEvent", "r", "-info", kInfo, "x"}},
		{"port of letters", pluginArguments("abc")},
		{"port zero", pluginArguments("0")},
		{"port empty", pluginArguments("")},
		{"empty UUID", pluginArguments(port, "")},
		{"empty event", pluginArguments(port, "u", "")},
		{"empty info", pluginArguments(port, "u", "r", "")},
		{"option in other letter case", {"-Port", port, "-pluginUUID", "u", "-registerEvent", "r", "-info", kInfo}},
		{"unknown option", {"-port", port, "-uuid", "u", "-registerEvent", "r", "-info", kInfo}},
		{"value in an option position", {"-port", port, "u", "-pluginUUID", "-registerEvent", "r", "-info", kInfo}},
		{"option given twice", {"-port", port, "-pluginUUID", "u", "-pluginUUID", "v", "-info", kInfo}},
	};
	for (const Case& c : cases)
	{
		auto plugin = startPlugin(c.arguments);
		expectQuietExit(*plugin, 1, c.name);
	}
	EXPECT_EQ(host.connectionCount(), 0);
}

TEST(PluginProcess, EndsWithStatusZeroWhenItCannotConnect)
{
	const char* const cases[] = {"65536", "-1", "99999999999"};
	for (const char* port : cases)
	{
		auto plugin = startPlugin(pluginArguments(port));
		expectQuietExit(*plugin, 0, port);
	}
	auto plugin = startPlugin(pluginArguments(closedPort()));
	expectQuietExit(*plugin, 0, "nothing listens");
}

TEST(PluginProcess, RegistersWithTheExactFrameAndEndsWhenTheHostCloses)
{
	struct Case
	{
		const char* name;
		std::function<Arguments(const std::string& port)> arguments;
		std::string registration;
	};
	const Case cases[] = {
		{"usual order", [](const std::string& port) { return pluginArguments(port); },
		 R"({"event":"registerPlugin","uuid":"ABC-123"})"},
		{"reversed order",
		 [](const std::string& port) {
			 return Arguments{"-info", kInfo, "-registerEvent", "reg", "-pluginUUID", "u", "-port", port};
		 },
		 R"({"event":"reg","uuid":"u"})"},
		{"values that need escaping",
		 [](const std::string& port) { return pluginArguments(port, "a\"b\\c \xc3\xa9", "r\te"); },
		 "{\"event\":\"r\\te\",\"uuid\":\"a\\\"b\\\\c \xc3\xa9\"}"},
		{"port followed by letters", [](const std::string& port) { return pluginArguments(port + "abc"); },
		 R"({"event":"registerPlugin","uuid":"ABC-123"})"},
		{"port with white space and sign", [](const std::string& port) { return pluginArguments(" +" + port); },
		 R"({"event":"registerPlugin","uuid":"ABC-123"})"},
		{"info not JSON", [](const std::string& port) { return pluginArguments(port, "u", "r", "{not json"); },
		 R"({"event":"r","uuid":"u"})"},
		{"info an array", [](const std::string& port) { return pluginArguments(port, "u", "r", "[1]"); },
		 R"({"event":"r","uuid":"u"})"},
		{"language that names a path",
		 [](const std::string& port) { return pluginArguments(port, "u", "r", R"({"application":{"language":"../../x"}})"); },
		 R"({"event":"r","uuid":"u"})"},
	};
	for (const Case& c : cases)
	{
		StreamDeckHost host;
		const std::string port = std::to_string(host.port());
		auto plugin = startPlugin(c.arguments(port));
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

TEST(PluginProcess, RoutesEventsToThePluginAndSurvivesMalformedFrames)
{
	StreamDeckHost host;
	auto plugin = startPlugin(pluginArguments(std::to_string(host.port())));
	ASSERT_TRUE(host.waitForFrame(0).has_value());

	const auto expectReply = [&](const std::string& sent, const std::string& reply) {
		const std::size_t seen = host.frames().size();
		host.sendText(sent);
		EXPECT_EQ(host.waitForFrame(seen), reply) << sent;
	};
	expectReply(R"({"event":"deviceDidConnect","device":"D1","deviceInfo":{"name":"Deck"}})",
	            R"({"event":"logMessage","payload":{"message":"device did connect: D1"}})");

	host.sendBinary(R"({"event":"deviceDidConnect","device":"binary"})");
	host.sendText("not JSON");
	host.sendText(R"([{"event":"deviceDidConnect","device":"array"}])");
	host.sendText(R"({"event":"deviceDidConnect","device":7})");
	host.sendText('"' + std::string(3 * 1024 * 1024, 'x') + '"');
	host.sendText(R"({"event":"keyDown","action":"com.example.unknown","context":"C","device":"D1","payload":{}})");
	EXPECT_EQ(host.waitForFrame(2), R"({"event":"logMessage","payload":{"message":"device did connect: "}})");
	EXPECT_EQ(host.waitForFrame(3), R"({"event":"logMessage","payload":{"message":"key pressed: com.example.unknown"}})");

	const std::size_t seen = host.frames().size();
	host.sendText(R"({"event":"willAppear","action":"com.brisko.vlc.next","context":"C","device":"D1","payload":{}})");
	EXPECT_EQ(host.waitForFrame(seen),
	          R"({"event":"logMessage","payload":{"message":"will appear for action: com.brisko.vlc.next"}})");
	EXPECT_EQ(host.waitForFrame(seen + 1), R"({"context":"ABC-123","device":"D1","event":"getGlobalSettings"})");

	host.close();
	expectQuietExit(*plugin, 0, "after the host closed");
}

TEST(PluginProcess, EndsWhenTheConnectionBreaks)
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
		auto plugin = startPlugin(pluginArguments(std::to_string(host.port())));
		ASSERT_TRUE(host.waitForFrame(0).has_value()) << c.name;
		c.breakConnection(host);
		expectQuietExit(*plugin, 0, c.name);
		EXPECT_EQ(host.connectionCount(), 1) << c.name;
	}
}

TEST(PluginProcess, EndsPromptlyWhileTheTimerThreadWaitsOnAStalledVlc)
{
	StalledServer vlc;
	StreamDeckHost host;
	auto plugin = startPlugin(pluginArguments(std::to_string(host.port())));
	ASSERT_TRUE(host.waitForFrame(0).has_value());

	host.sendText(R"({"event":"willAppear","action":"com.brisko.vlc.play","context":"C","device":"D","payload":{}})");
	host.sendText(R"({"event":"didReceiveGlobalSettings","payload":{"settings":)"
	              R"({"vlcHost":"127.0.0.1","vlcPort":")" + vlc.port() + R"(","vlcPassword":"secret"}}})");
	// The settings make one request on the event-loop thread; every further one comes
	// from the timer thread, so with the third the event loop is idle and the timer waits.
	ASSERT_TRUE(vlc.waitForConnections(3, 30s));

	host.close();
	ASSERT_TRUE(host.waitForDisconnect(10s));
	expectQuietExit(*plugin, 0, "closed during a stalled poll");
	for (const std::string& frame : host.frames())
		EXPECT_EQ(frame.find("secret"), std::string::npos) << frame;
}
