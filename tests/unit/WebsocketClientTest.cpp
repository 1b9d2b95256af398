#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "FakeVlcServer.h"
#include "FreePort.h"
#include "host/WebsocketClient.h"

using namespace std::chrono_literals;

namespace
{
// What the client's handlers heard, in order, and whether Run returned in time.
std::vector<std::string> runAgainst(int inPort)
{
	WebsocketClient client;
	// Short, so that a peer that never answers fails the connection without the test waiting
	// out the usual five seconds.
	client.SetOpenHandshakeTimeout(200ms);
	std::vector<std::string> heard;
	client.SetOpenHandler([&](WebsocketClient::ConnectionHandle) { heard.push_back("open"); });
	client.SetFailHandler([&](WebsocketClient::ConnectionHandle) { heard.push_back("fail"); });
	client.SetCloseHandler([&](WebsocketClient::ConnectionHandle) { heard.push_back("close"); });
	boost::system::error_code error;
	client.Connect(inPort, error);
	if (error)
		return {"refused: " + error.message()};
	auto run = std::async(std::launch::async, [&] { client.Run(); });
	if (run.wait_for(10s) != std::future_status::ready)
	{
		client.Stop();
		heard.push_back("Run did not return");
	}
	run.wait();
	return heard;
}
}

// Peers that are no WebSocket server: the connection fails, the fail handler alone hears of
// it, and Run returns.
TEST(WebsocketClient, AConnectionThatNeverOpensEndsWithTheFailHandler)
{
	struct Case
	{
		const char* name;
		FakeVlcServer::Mode mode;
		std::string answer;
	};
	const Case cases[] = {
		{"answers 200 instead of 101", FakeVlcServer::Mode::NotJson, ""},
		{"never answers the upgrade", FakeVlcServer::Mode::NeverAnswer, ""},
		{"closes at once", FakeVlcServer::Mode::CloseAtOnce, ""},
		{"101 without the accept key", FakeVlcServer::Mode::Raw,
		 "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\n"},
	};
	for (const Case& c : cases)
	{
		FakeVlcServer server;
		server.setMode(c.mode);
		server.setRawAnswer(c.answer);
		EXPECT_EQ(runAgainst(server.port()), std::vector<std::string>{"fail"}) << c.name;
	}
	EXPECT_EQ(runAgainst(std::stoi(freePort())), std::vector<std::string>{"fail"}) << "nothing listens";
}

TEST(WebsocketClient, APortOutsideTheTcpRangeStartsNothing)
{
	for (const int port : {0, -1, 65536})
	{
		const std::vector<std::string> heard = runAgainst(port);
		ASSERT_EQ(heard.size(), 1u) << port;
		EXPECT_EQ(heard[0].rfind("refused: ", 0), 0u) << port << ": " << heard[0];
	}
}
