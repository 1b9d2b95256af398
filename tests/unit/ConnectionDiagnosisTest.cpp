#include <string>

#include <gtest/gtest.h>

#include "FakeVlcServer.h"
#include "FreePort.h"
#include "player/VlcConnectionManager.h"
#include "player/VlcNameResolver.h"
#include "plugin/players/ConnectionDiagnosis.h"
#include "plugin/players/VlcAddress.h"
#include "plugin/players/VlcAnswer.h"

using nlohmann::json;
using Mode = FakeVlcServer::Mode;

namespace
{
json diagnosis(const char* inCase, const std::string& inHost, const std::string& inPort)
{
	return {{"event", "com.brisko.vlc.rpc.diagnosis"}, {"case", inCase}, {"host", inHost}, {"port", inPort}};
}

// The name that no resolver knows fails as a resolver that knows it not fails, at once: the
// machine's own resolver may take as long as the client's limit to say so (Wine's does, with
// no network), which would make the case a timeout. Every other host goes to the system.
constexpr const char* kUnknownName = "no-such-host.invalid";
void lookUpWithoutNetwork(VlcConnectionManager& inClient)
{
	inClient.setNameLookup([](const std::string& inHost, const std::string& inPort,
	                          VlcNameResolver::Endpoints& outEndpoints) {
		if (inHost == kUnknownName)
			return boost::system::error_code(boost::asio::error::host_not_found);
		return VlcNameResolver::systemLookup(inHost, inPort, outEndpoints);
	});
}

json diagnoseStatusRequest(const VlcConnectionManager& inClient)
{
	json response;
	const bool success = inClient.getStatus(response);
	return connectionDiagnosis(success, response, inClient.host(), inClient.port());
}
}

// The real client against a peer that answers as each case does, so that the client's
// reports and the diagnosis are checked together.
TEST(ConnectionDiagnosis, NamesTheCaseThatEachAnswerShows)
{
	FakeVlcServer server;
	VlcConnectionManager client;
	client.setPort(server.portText());
	client.setPassword("secret");
	struct Case { const char* name; Mode mode; std::string raw; const char* expected; };
	const Case cases[] = {
		{"VLC answers", Mode::Status, "", "ok"},
		{"password refused", Mode::Unauthorized, "", "passwordRefused"},
		{"no password set in VLC", Mode::Forbidden, "", "noPassword"},
		{"VLC's notice page", Mode::Raw,
		 "HTTP/1.1 200 OK\r\nContent-Length: 29\r\n\r\n<!-- VLC_PASSWORD_NOT_SET -->", "noPassword"},
		{"VLC's 404 page", Mode::Raw,
		 "HTTP/1.0 404 Not found\r\nContent-Length: 46\r\n\r\n<a href=\"http://www.videolan.org\">VideoLAN</a>", "noPassword"},
		{"a web page", Mode::NotJson, "", "notVlc"},
		{"another HTTP status", Mode::UnusualStatus, "", "notVlc"},
		{"not HTTP at all", Mode::Raw, "SSH-2.0-OpenSSH_9.2\r\n", "notVlc"},
		{"closed without a word", Mode::CloseAtOnce, "", "notVlc"},
	};
	for (const Case& c : cases)
	{
		server.setMode(c.mode);
		server.setRawAnswer(c.raw);
		EXPECT_EQ(diagnoseStatusRequest(client), diagnosis(c.expected, "127.0.0.1", server.portText())) << c.name;
		// The typed answer of a poll tells the same, and whether the keys show it at once.
		VlcAnswer answer;
		answer.success = client.readStatus(answer.status, answer.failure);
		EXPECT_EQ(connectionDiagnosis(answer.success ? nullptr : &answer.failure, client.host(), client.port()),
		          diagnosis(c.expected, "127.0.0.1", server.portText()))
		    << c.name << ", typed";
		const std::string expected = c.expected;
		EXPECT_EQ(answer.passwordRefused(), expected == "passwordRefused" || expected == "noPassword") << c.name;
	}
}

// Nothing listening, a name that does not resolve, and settings that the client refuses to
// send (no valid host, a password beyond what it takes) each have their own case.
TEST(ConnectionDiagnosis, EachUnsentOrUnansweredRequestHasItsCase)
{
	struct Case { const char* host; std::string port; std::string password; const char* expected; };
	const Case cases[] = {
		{"127.0.0.1", freePort(), "secret", "unreachable"},
		{kUnknownName, "8080", "secret", "nameNotFound"},
		{"127.0.0.1\r\nX-Injected: yes", "8080", "secret", "hostInvalid"},
		{"", "8080", "secret", "hostInvalid"},
		{"127.0.0.1", freePort(), std::string(VlcConnectionManager::kMaxPasswordBytes + 1, 'p'), "passwordTooLong"},
	};
	for (const Case& c : cases)
	{
		VlcConnectionManager client;
		lookUpWithoutNetwork(client);
		client.setHost(c.host);
		client.setPort(c.port);
		client.setPassword(c.password);
		EXPECT_EQ(diagnoseStatusRequest(client), diagnosis(c.expected, c.host, c.port)) << c.expected;
	}
}

// VLC runs here, as the application reported, and nothing answers at its port here: its web
// interface is off. Another computer's VLC, or an answer of any kind, says what it said before.
TEST(ConnectionDiagnosis, VlcRunningHereWithNothingAtItsPortHasItsWebInterfaceOff)
{
	const std::string port = freePort();
	FakeVlcServer server;
	server.setMode(Mode::Forbidden);
	struct Case { const char* host; std::string port; bool runsHere; const char* expected; };
	const Case cases[] = {
		{"127.0.0.1", port, true, "webInterfaceOff"},
		{"localhost", port, true, "webInterfaceOff"},
		{"::1", port, true, "webInterfaceOff"},
		{"127.0.0.1", port, false, "unreachable"},
		{kUnknownName, "8080", true, "nameNotFound"},
		{"127.0.0.1", server.portText(), true, "noPassword"},
	};
	for (const Case& c : cases)
	{
		VlcConnectionManager client;
		lookUpWithoutNetwork(client);
		client.setHost(c.host);
		client.setPort(c.port);
		client.setPassword("secret");
		VlcAnswer answer;
		answer.success = client.readStatus(answer.status, answer.failure);
		EXPECT_EQ(connectionDiagnosis(answer.success ? nullptr : &answer.failure, c.host, c.port, c.runsHere),
		          diagnosis(c.expected, c.host, c.port))
		    << c.host << " " << c.runsHere;
	}
}

TEST(ConnectionDiagnosis, AReportWithoutAKnownReasonCountsAsUnreachable)
{
	const json reports[] = {
		{{"error", true}, {"message", "Error connecting to VLC Server."}},
		{{"error", true}, {"reason", "somethingNew"}},
		{{"error", true}, {"reason", 401}},
		json(nullptr),
	};
	for (const json& report : reports)
		EXPECT_EQ(connectionDiagnosis(false, report, "h", "1"), diagnosis("unreachable", "h", "1")) << report;
}

TEST(VlcAddress, ReadsAHostGivenAsAUrlAsHostAndPort)
{
	struct Case { const char* host; const char* port; const char* expectedHost; const char* expectedPort; };
	const Case cases[] = {
		{"127.0.0.1", "8080", "127.0.0.1", "8080"},
		{"vlc.local", "", "vlc.local", ""},
		{"", "8080", "", "8080"},
		{"http://192.168.1.20:8080/", "9999", "192.168.1.20", "8080"},
		{"http://vlc.local/", "9090", "vlc.local", "9090"},
		{"https://vlc.local:8443", "8080", "vlc.local", "8443"},
		{"vlc.local:8081", "8080", "vlc.local", "8081"},
		{"vlc.local/requests/status.json", "8080", "vlc.local", "8080"},
		{"http://vlc.local:8080/requests/status.json?command=pl_pause", "", "vlc.local", "8080"},
		{"http://:secret@vlc.local:8080/", "", "vlc.local", "8080"},
		{"vlc.local:", "8080", "vlc.local", "8080"},
		{"[::1]:8081", "8080", "::1", "8081"},
		{"http://[fe80::1]/", "8080", "fe80::1", "8080"},
		{"fe80::1", "8080", "fe80::1", "8080"},
	};
	for (const Case& c : cases)
	{
		const VlcAddress address = readVlcAddress(c.host, c.port);
		EXPECT_EQ(address.host, c.expectedHost) << c.host;
		EXPECT_EQ(address.port, c.expectedPort) << c.host;
	}
}

// VLC's start and end, which the application reports for this computer, are news for the
// players at these addresses alone.
TEST(VlcAddress, KnowsTheAddressesOfThisComputer)
{
	struct Case { const char* host; bool local; };
	const Case cases[] = {
		{"127.0.0.1", true},
		{"127.4.5.6", true},
		{"::1", true},
		{"::ffff:127.0.0.1", true},
		{"localhost", true},
		{"LocalHost.", true},
		{"studio", true},
		{"Studio.local", true},
		{"studio.", true},
		{"", false},
		{"192.168.1.20", false},
		{"fe80::1", false},
		{"::", false},
		{"vlc.local", false},
		{"studio.example.com", false},
		{"localhost.example.com", false},
	};
	for (const Case& c : cases)
		EXPECT_EQ(isThisComputer(c.host, "studio"), c.local) << c.host;
	// Without a name of its own, a machine is known by its loopback addresses alone.
	EXPECT_FALSE(isThisComputer("studio", ""));
	EXPECT_TRUE(isThisComputer("localhost", ""));
}

// The plugin speaks VLC 3's web interface: a VLC whose status names another "apiversion" is
// told apart, with the versions it named; VLC's version rides along for the status line.
TEST(ConnectionDiagnosis, AVlcOfAnotherWebInterfaceVersionIsDiagnosedWithTheVersionsItNamed)
{
	FakeVlcServer server;
	VlcConnectionManager client;
	client.setPort(server.portText());
	client.setPassword("secret");
	struct Case
	{
		const char* what;
		json changes;  // to the sample status, which is VLC 3.0.24's
		json expected;  // beside the event, host and port
	};
	const Case cases[] = {
		{"VLC 3", json::object(), {{"case", "ok"}, {"version", "3.0.24 Vetinari"}}},
		{"a web interface of version 4", {{"apiversion", 4}, {"version", "4.0.0-dev Otto Chriek"}},
		 {{"case", "otherVersion"}, {"apiversion", 4}, {"version", "4.0.0-dev Otto Chriek"}}},
		{"an older one", {{"apiversion", 2}, {"version", "2.0.8 Twoflower"}},
		 {{"case", "otherVersion"}, {"apiversion", 2}, {"version", "2.0.8 Twoflower"}}},
		{"no version named", {{"apiversion", nullptr}, {"version", nullptr}}, {{"case", "ok"}}},
		{"a version that is no number says nothing", {{"apiversion", "4"}}, {{"case", "ok"}, {"version", "3.0.24 Vetinari"}}},
	};
	for (const Case& c : cases)
	{
		json document = FakeVlcServer::sampleStatus();
		document.merge_patch(c.changes);
		server.setStatusDocument(document);
		VlcAnswer answer;
		answer.success = client.readStatus(answer.status, answer.failure);
		json expected = diagnosis("ok", "127.0.0.1", server.portText());
		expected.update(c.expected);
		EXPECT_EQ(connectionDiagnosis(answer, client.host(), client.port()), expected) << c.what;
	}
	// A failure names no version.
	server.setMode(Mode::Unauthorized);
	VlcAnswer refused;
	refused.success = client.readStatus(refused.status, refused.failure);
	EXPECT_EQ(connectionDiagnosis(refused, client.host(), client.port()),
	          diagnosis("passwordRefused", "127.0.0.1", server.portText()));
}
