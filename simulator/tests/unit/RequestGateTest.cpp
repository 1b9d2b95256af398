#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "EventLog.h"
#include "RequestGate.h"

namespace http = boost::beast::http;

namespace
{
constexpr unsigned short kPort = 47000;

HttpRequest gateRequest(const std::string& target, const std::string& host, std::optional<std::string> origin = std::nullopt)
{
	HttpRequest made(http::verb::get, target, 11);
	made.set(http::field::host, host);
	if (origin)
		made.set(http::field::origin, *origin);
	return made;
}

std::string lastLogged(const EventLog& log)
{
	return log.entries().empty() ? "" : log.entries().back().value("text", "");
}
}

TEST(RequestGate, OnlyRequestsForTheSimulatorsOwnNamesAreTaken)
{
	struct Case { const char* host; bool taken; };
	const Case cases[] = {
		{"127.0.0.1:47000", true},
		{"localhost:47000", true},
		{"evil.example:47000", false},  // a rebinding page names its own site
		{"127.0.0.1:47001", false},
		{"127.0.0.1", false},
		{"", false},
		{"LOCALHOST:47000x", false},
	};
	for (const Case& c : cases)
	{
		EventLog log(false);
		RequestGate gate(log);
		EXPECT_EQ(gate.allowRequest(gateRequest("/", c.host), kPort), c.taken) << c.host;
		EXPECT_EQ(gate.allowUpgrade(gateRequest("/", c.host), kPort), c.taken) << c.host;
	}
}

TEST(RequestGate, WebSocketsComeFromTheSimulatorsOwnPagesOrFromNoPage)
{
	struct Case { const char* what; const char* target; std::optional<std::string> origin; bool taken; };
	const Case cases[] = {
		{"the deck page", "/deck-page", "http://127.0.0.1:47000", true},
		{"the deck page by name", "/deck-page", "http://localhost:47000", true},
		{"the deck page from another site", "/deck-page", "http://evil.example", false},
		{"the deck page from no page", "/deck-page", std::nullopt, false},
		{"the plugin, a program", "/", std::nullopt, true},
		{"a property inspector", "/", "http://127.0.0.1:47000", true},
		{"another site on the plugins' path", "/", "http://evil.example:47000", false},
		{"another port of this host", "/", "http://127.0.0.1:47001", false},
		{"a file, null origin", "/", "null", false},
		{"a path that takes no WebSocket", "/other", "http://127.0.0.1:47000", false},
	};
	for (const Case& c : cases)
	{
		EventLog log(false);
		RequestGate gate(log);
		EXPECT_EQ(gate.allowUpgrade(gateRequest(c.target, "127.0.0.1:47000", c.origin), kPort), c.taken) << c.what;
		EXPECT_EQ(log.entries().size(), c.taken ? 0u : 1u) << c.what;
	}
}

// A page that retries a thousand times makes one line, and the count follows once the
// simulator's own page is served again.
TEST(RequestGate, ARunOfRefusalsIsLoggedOnce)
{
	EventLog log(false);
	RequestGate gate(log);
	for (int i = 0; i < 500; ++i)
	{
		gate.allowRequest(gateRequest("/", "evil.example:47000"), kPort);
		gate.allowUpgrade(gateRequest("/", "127.0.0.1:47000", "http://evil.example"), kPort);
	}
	ASSERT_EQ(log.entries().size(), 1u);
	EXPECT_EQ(lastLogged(log), "refused a request for the host (the refusals that follow until a request is taken are "
	                         "counted, not logged): \"evil.example:47000\"");

	EXPECT_TRUE(gate.allowRequest(gateRequest("/", "127.0.0.1:47000"), kPort));
	ASSERT_EQ(log.entries().size(), 2u);
	EXPECT_EQ(lastLogged(log), "refused 999 more requests or connections from other sites");
	EXPECT_TRUE(gate.allowRequest(gateRequest("/deck/app.js", "localhost:47000"), kPort));
	EXPECT_EQ(log.entries().size(), 2u);

	// A new run starts with its own line.
	gate.allowUpgrade(gateRequest("/deck-page", "127.0.0.1:47000", "http://evil.example"), kPort);
	ASSERT_EQ(log.entries().size(), 3u);
	EXPECT_EQ(lastLogged(log).rfind("refused a deck page connection from the origin", 0), 0u) << lastLogged(log);
}

// A value as long as a header may be is cut like a frame; the run's line stays one line.
TEST(RequestGate, ARefusedValueIsCutInTheLog)
{
	EventLog log(false);
	RequestGate gate(log);
	gate.allowRequest(gateRequest("/", std::string(5000, 'h')), kPort);
	ASSERT_EQ(log.entries().size(), 1u);
	EXPECT_LT(lastLogged(log).size(), 500u);
}
