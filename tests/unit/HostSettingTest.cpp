#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FakeVlcServer.h"
#include "InProcessPlugin.h"
#include "PluginFrames.h"
#include "player/VlcConnectionManager.h"
#include "player/VlcHost.h"

using nlohmann::json;
using namespace PluginFrames;

namespace
{
const char* const kFurtherId = "0a0b0c0d";

bool carries(const std::string& inText, const std::string& inPart)
{
	return inText.find(inPart) != std::string::npos;
}

// The host setting typed by the user (or written by anything else into the global settings),
// from the settings to the bytes of the request: the first player on the harness's VLC, a
// further player on `further`, both given the same host text with their own port. A press of
// next on a key of each, with the settings page of each key open.
class HostSetting : public ::testing::Test, protected InProcessPlugin
{
protected:
	HostSetting() : InProcessPlugin(std::nullopt) {}

	void SetUp() override
	{
		ASSERT_TRUE(connected.registered());
		appearFor("first", "");
		appearFor("further", kFurtherId);
		ASSERT_TRUE(deck.settle());
		openInspector("first");
		openInspector("further");
		ASSERT_TRUE(deck.settle());
	}

	void appearFor(const std::string& inContext, const std::string& inPlayer)
	{
		connected.host.sendText(
		    keyEvent("willAppear", kNext, inContext, "DEVICE-1", {{"settings", {{"player", inPlayer}}}}));
	}

	void openInspector(const std::string& inContext)
	{
		connected.host.sendText(json{{"event", "propertyInspectorDidAppear"}, {"action", kNext},
		                             {"context", inContext}, {"device", "DEVICE-1"}}
		                            .dump());
	}

	void sendHost(const std::string& inHost, const std::string& inPortSuffix = "")
	{
		const auto withPort = [&](const FakeVlcServer& inVlc) {
			return inPortSuffix.empty() ? inHost : inHost + ":" + inVlc.portText() + inPortSuffix;
		};
		json settings = {{"vlcHost", withPort(vlc)}, {"vlcPort", vlc.portText()}, {"vlcPassword", kPassword}};
		settings["vlcPlayers"] = json::array({{{"id", kFurtherId},
		                                       {"name", "Further"},
		                                       {"host", withPort(further)},
		                                       {"port", further.portText()},
		                                       {"password", kPassword}}});
		deck.sendSettingsPayload({{"settings", settings}});
		ASSERT_TRUE(deck.settle());
	}

	void pressBoth()
	{
		deck.press(kNext, "first", {{"settings", {{"player", ""}}}});
		deck.press(kNext, "further", {{"settings", {{"player", kFurtherId}}}});
		ASSERT_TRUE(deck.settle());
	}

	// The diagnosis cases that a key's settings page got from frame inFrom on.
	std::vector<std::string> diagnosesOf(const std::string& inContext, std::size_t inFrom) const
	{
		std::vector<std::string> cases;
		const std::vector<std::string> frames = connected.host.frames();
		for (std::size_t i = inFrom; i < frames.size(); ++i)
		{
			if (!isDiagnosisMessage(frames[i]))
				continue;
			const json frame = json::parse(frames[i]);
			if (frame.value("context", "") == inContext)
				cases.push_back(frame["payload"].value("case", ""));
		}
		return cases;
	}

	FakeVlcServer further;
};
}

// A host that is a name or an address reaches VLC in the Host line alone; anything else is
// refused before a connection is made, with its diagnosis and the alert on the pressed key,
// for the first player and further ones alike. Nothing of a refused host ever reaches a request, and no request line but the
// client's own appears at either VLC.
TEST_F(HostSetting, AHostileHostNeverReachesTheRequestBytes)
{
	struct Case
	{
		const char* name;
		std::string host;
		std::string portSuffix;  // with the VLC's port after a colon, then this
		const char* hostLine;    // nullptr: refused, nothing sent
	};
	const Case cases[] = {
		{"an IPv4 address", "127.0.0.1", "", "Host: 127.0.0.1\r\n"},
		{"a name", "localhost", "", "Host: localhost\r\n"},
		{"a URL with the port", "http://127.0.0.1", "/", "Host: 127.0.0.1\r\n"},
		{"a zone id with a header after CR LF", "::ffff:127.0.0.1%0\r\nX-Injected: yes", "", nullptr},
		{"a blank line and a second request", "127.0.0.1\r\n\r\nGET ", "", nullptr},
		{"a header after LF alone", "127.0.0.1\nX-Injected: yes", "", nullptr},
		{"a header after CR alone", "127.0.0.1\rX-Injected: yes", "", nullptr},
		{"a NUL byte", std::string("127.0.0.1\0X", 11), "", nullptr},
		{"a tab", "127.0.0.1\t", "", nullptr},
		{"empty", "", "", nullptr},
		{"DEL", "127.0.0.1\x7f", "", nullptr},
		{"a blank in a name", "vlc host", "", nullptr},
		{"a zone id with a blank", "fe80::1%eth 0", "", nullptr},
		{"brackets of their own", "[[::1]]", "", nullptr},
		{"non-ASCII bytes", "vl\xc3\xa7.local", "", nullptr},
		{"a header after CR LF in a URL", "http://127.0.0.1\r\nX-Injected: yes", "/", nullptr},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		const std::size_t frameMark = connected.host.frames().size();
		sendHost(c.host, c.portSuffix);
		const std::size_t firstMark = vlc.requestCount();
		const std::size_t furtherMark = further.requestCount();
		pressBoth();
		for (FakeVlcServer* server : {&vlc, &further})
		{
			const std::vector<std::string> requests = server->requests();
			const std::size_t mark = server == &vlc ? firstMark : furtherMark;
			if (c.hostLine == nullptr)
			{
				EXPECT_EQ(requests.size(), mark) << "a refused host reached VLC";
				continue;
			}
			// The press: the status read before the command, then the command.
			ASSERT_GE(requests.size(), mark + 2);
			for (std::size_t i = mark; i < requests.size(); ++i)
			{
				EXPECT_EQ(requests[i].rfind("GET /requests/", 0), 0u) << requests[i];
				EXPECT_TRUE(carries(requests[i], c.hostLine)) << requests[i];
			}
			EXPECT_TRUE(carries(requests[mark + 1], "GET /requests/browse.json?command=pl_next HTTP/1.1\r\n"))
			    << requests[mark + 1];
		}
		for (const FakeVlcServer* server : {&vlc, &further})
			for (const std::string& request : server->requests())
			{
				EXPECT_FALSE(carries(request, "X-Injected")) << request;
				EXPECT_EQ(request.find("\r\n\r\n"), request.size() - 4) << request;
			}
		// A press that was refused shows the host's alert on its key, of either player.
		const std::vector<std::string> frames = connected.host.frames();
		for (const char* context : {"first", "further"})
			EXPECT_EQ(std::count(frames.begin() + static_cast<std::ptrdiff_t>(frameMark), frames.end(), showAlert(context)),
			          c.hostLine == nullptr ? 1 : 0)
			    << context;
		// The settings page hears why, once for the new host.
		const std::string expected = c.hostLine == nullptr ? "hostInvalid" : "ok";
		for (const char* context : {"first", "further"})
		{
			const std::vector<std::string> diagnoses = diagnosesOf(context, frameMark);
			ASSERT_FALSE(diagnoses.empty()) << context;
			EXPECT_EQ(diagnoses.back(), expected) << context;
		}
	}
}

// A password longer than the client sends is refused, with its diagnosis, never cut short
// and never dropped without a word; one of the longest length goes whole.
TEST(HostSettingClient, APasswordBeyondTheLimitIsRefusedWithItsReason)
{
	FakeVlcServer server;
	VlcConnectionManager client;
	client.setPort(server.portText());
	struct Case
	{
		std::size_t length;
		const char* reason;  // nullptr: sent
	};
	for (const Case& c : {Case{VlcConnectionManager::kMaxPasswordBytes, nullptr},
	                      Case{VlcConnectionManager::kMaxPasswordBytes + 1, VlcErrorReason::kPasswordTooLong},
	                      Case{50000, VlcErrorReason::kPasswordTooLong}})
	{
		client.setPassword(std::string(c.length, 'p'));
		const std::size_t mark = server.requestCount();
		VlcStatus status;
		VlcConnectionManager::Failure failure;
		const bool sent = client.readStatus(status, failure);
		EXPECT_EQ(sent, c.reason == nullptr) << c.length;
		EXPECT_EQ(failure.reason, c.reason == nullptr ? "" : c.reason) << c.length;
		EXPECT_EQ(server.requestCount(), mark + (c.reason == nullptr ? 1 : 0)) << c.length;
		EXPECT_FALSE(carries(failure.logMessage, "ppp")) << failure.logMessage;
	}
}

// The client checks the host itself, whoever set it, and the target it is given.
TEST(HostSettingClient, TheClientRefusesAControlByteInTheHostOrTheTarget)
{
	FakeVlcServer server;
	VlcConnectionManager client;
	client.setPort(server.portText());
	client.setPassword("secret");
	json result;
	client.setHost("127.0.0.1\r\nX-Injected: yes");
	EXPECT_FALSE(client.getStatus(result));
	EXPECT_EQ(result.value("reason", ""), VlcErrorReason::kInvalidHost);
	client.setHost("127.0.0.1");
	EXPECT_FALSE(client.sendGetRequest("/requests/status.json\r\nX-Injected: yes", result));
	EXPECT_EQ(result.value("reason", ""), VlcErrorReason::kNotSent);
	EXPECT_EQ(server.requestCount(), 0u);
}

TEST(VlcHost, TakesANameAnIpv4OrAnIpv6AddressAndNothingElse)
{
	struct Case
	{
		std::string host;
		bool valid;
	};
	const Case cases[] = {
		{"localhost", true},
		{"vlc.local", true},
		{"vlc.local.", true},
		{"living-room_pc", true},
		{"192.168.1.20", true},
		{"::1", true},
		{"fe80::1%eth0", true},
		{"fe80::1%25", true},
		{"fe80::1%en0.5_a-b", true},
		{"::ffff:127.0.0.1", true},
		{"2001:db8::8a2e:370:7334", true},
		{std::string(63, 'a') + "." + std::string(63, 'b'), true},
		{"", false},
		{".", false},
		{"vlc..local", false},
		{".vlc", false},
		{std::string(64, 'a'), false},
		{std::string(254, 'a'), false},
		{"127.1", true},
		{"::1%", false},
		{"::1%eth0%1", false},
		{"::1%eth/0", false},
		{"fe80::1%" + std::string(VlcHost::kMaxZoneLength + 1, 'e'), false},
		{":::1", false},
		{"1:2:3:4:5:6:7:8:9", false},
		{"::g", false},
		{"[::1]", false},
		{"vlc.local:8080", false},
		{"user@vlc.local", false},
		{"vlc local", false},
		{"vlc\r\n.local", false},
		{"vlc.lo\xc3\xa7" "al", false},
		{std::string("vlc\0local", 9), false},
	};
	for (const Case& c : cases)
		EXPECT_EQ(VlcHost::isValid(c.host), c.valid) << json(c.host).dump(-1, ' ', true, json::error_handler_t::replace);
}
