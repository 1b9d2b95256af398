#include <atomic>
#include <chrono>
#include <clocale>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <gtest/gtest.h>

#include "FakeVlcServer.h"
#include "FreePort.h"
#include "player/VlcConnectionManager.h"

using nlohmann::json;
using Mode = FakeVlcServer::Mode;

namespace
{
const json kStaleResult = {{"left", "over"}, {"error", false}};

std::string expectedRequest(const std::string& inTarget, const std::string& inHost, const std::string& inBase64)
{
	return "GET " + inTarget + " HTTP/1.1\r\n"
	       "Host: " + inHost + "\r\n"
	       "User-Agent: Boost.Beast/300\r\n"
	       "Authorization: Basic " + inBase64 + "\r\n"
	       "\r\n";
}

void expectErrorReport(const json& inResult, const std::string& inMessage, const std::string& inLogStart,
                       const std::string& inReason)
{
	ASSERT_TRUE(inResult.is_object()) << inResult;
	EXPECT_EQ(inResult.size(), 4u) << inResult;
	EXPECT_EQ(inResult.value("error", false), true) << inResult;
	EXPECT_EQ(inResult.value("message", ""), inMessage) << inResult;
	EXPECT_EQ(inResult.value("logMessage", "").rfind(inLogStart, 0), 0u) << inResult;
	EXPECT_EQ(inResult.value("reason", ""), inReason) << inResult;
}

class VlcConnectionManagerTest : public testing::Test
{
protected:
	void SetUp() override
	{
		client.setPort(server.portText());
		client.setPassword("secret");
	}

	FakeVlcServer server;
	VlcConnectionManager client;
};
}

TEST(VlcConnectionManagerSettings, StartsWithTheLocalDefaultsAndStoresWhateverIsSet)
{
	VlcConnectionManager client;
	EXPECT_EQ(client.host(), "127.0.0.1");
	EXPECT_EQ(client.port(), "8080");
	EXPECT_FALSE(client.hasPasswordSet());

	client.setHost("");
	client.setPort("http");
	client.setPassword("x");
	EXPECT_EQ(client.host(), "");
	EXPECT_EQ(client.port(), "http");
	EXPECT_TRUE(client.hasPasswordSet());

	client.setPassword("");
	EXPECT_FALSE(client.hasPasswordSet());
}

TEST(VlcConnectionManagerSettings, EachExchangeHasThreeSecondsUnlessToldOtherwise)
{
	using std::chrono::milliseconds;
	EXPECT_EQ(VlcConnectionManager().exchangeTimeLimit(), milliseconds(3000));
	EXPECT_EQ(VlcConnectionManager::kExchangeTimeLimit, milliseconds(3000));
	VlcConnectionManager client(milliseconds(250));
	EXPECT_EQ(client.exchangeTimeLimit(), milliseconds(250));
	client.setExchangeTimeLimit(milliseconds(0));
	EXPECT_EQ(client.exchangeTimeLimit(), milliseconds(1)) << "no limit at all would wait for ever";
}

TEST_F(VlcConnectionManagerTest, EachRequestSendsItsTargetWithExactlyTheseBytesOnItsOwnConnection)
{
	using Request = std::function<bool(const VlcConnectionManager&, json&)>;
	struct Case { const char* target; Request send; };
	const Case cases[] = {
		{"/requests/status.json", &VlcConnectionManager::getStatus},
		{"/requests/status.json?command=pl_play", &VlcConnectionManager::sendPlay},
		{"/requests/status.json?command=pl_pause", &VlcConnectionManager::sendPause},
		{"/requests/status.json?command=volume&val=+10", &VlcConnectionManager::sendVolumeUp},
		{"/requests/status.json?command=volume&val=-10", &VlcConnectionManager::sendVolumeDown},
		{"/requests/status.json?command=volume&val=512",
		 [](const VlcConnectionManager& c, json& r) { return c.sendVolume(512, r); }},
		{"/requests/status.json?command=volume&val=0",
		 [](const VlcConnectionManager& c, json& r) { return c.sendVolume(0, r); }},
		// A sign would make VLC take the value as a step down.
		{"/requests/status.json?command=volume&val=0",
		 [](const VlcConnectionManager& c, json& r) { return c.sendVolume(-20, r); }},
		{"/requests/status.json?command=volume&val=+13",
		 [](const VlcConnectionManager& c, json& r) { return c.sendVolumeStep(13, r); }},
		{"/requests/status.json?command=volume&val=-38",
		 [](const VlcConnectionManager& c, json& r) { return c.sendVolumeStep(-38, r); }},
		{"/any/target?x=a%20b", [](const VlcConnectionManager& c, json& r) { return c.sendGetRequest("/any/target?x=a%20b", r); }},
		{"/requests/status.json?command=pl_stop", &VlcConnectionManager::sendStop},
		{"/requests/status.json?command=pl_loop", &VlcConnectionManager::sendLoop},
		{"/requests/status.json?command=pl_repeat", &VlcConnectionManager::sendRepeat},
		{"/requests/status.json?command=pl_random", &VlcConnectionManager::sendRandom},
		{"/requests/status.json?command=fullscreen", &VlcConnectionManager::sendFullscreen},
		// Relative seeks carry their sign as a literal character, as the volume steps do.
		{"/requests/status.json?command=seek&val=+30",
		 [](const VlcConnectionManager& c, json& r) { return c.sendSeek(30, r); }},
		{"/requests/status.json?command=seek&val=-10",
		 [](const VlcConnectionManager& c, json& r) { return c.sendSeek(-10, r); }},
		{"/requests/status.json?command=seek&val=+0",
		 [](const VlcConnectionManager& c, json& r) { return c.sendSeek(0, r); }},
		{"/requests/status.json?command=seek&val=-2147483648",
		 [](const VlcConnectionManager& c, json& r) { return c.sendSeek(-2147483647 - 1, r); }},
		// A time to seek to has no sign; VLC would take a negative one as a step back.
		{"/requests/status.json?command=seek&val=95",
		 [](const VlcConnectionManager& c, json& r) { return c.sendSeekTo(95, r); }},
		{"/requests/status.json?command=seek&val=0",
		 [](const VlcConnectionManager& c, json& r) { return c.sendSeekTo(-4, r); }},
		{"/requests/status.json?command=rate&val=1.5",
		 [](const VlcConnectionManager& c, json& r) { return c.sendRate(1.5, r); }},
		{"/requests/status.json?command=rate&val=1",
		 [](const VlcConnectionManager& c, json& r) { return c.sendRate(1.0, r); }},
		{"/requests/status.json?command=rate&val=0.333333",
		 [](const VlcConnectionManager& c, json& r) { return c.sendRate(1.0 / 3, r); }},
		// VLC's own bounds, and normal speed for what is no number.
		{"/requests/status.json?command=rate&val=0.03125",
		 [](const VlcConnectionManager& c, json& r) { return c.sendRate(0, r); }},
		{"/requests/status.json?command=rate&val=0.03125",
		 [](const VlcConnectionManager& c, json& r) { return c.sendRate(-2, r); }},
		{"/requests/status.json?command=rate&val=32",
		 [](const VlcConnectionManager& c, json& r) { return c.sendRate(1e300, r); }},
		{"/requests/status.json?command=rate&val=1",
		 [](const VlcConnectionManager& c, json& r) { return c.sendRate(std::nan(""), r); }},
		{"/requests/status.json?command=key&val=snapshot",
		 [](const VlcConnectionManager& c, json& r) { return c.sendHotkey(VlcHotkey::Snapshot, r); }},
		{"/requests/status.json?command=key&val=jump+short",
		 [](const VlcConnectionManager& c, json& r) { return c.sendHotkey(VlcHotkey::JumpForwardShort, r); }},
		// The MRL is the last value, percent-encoded whole: nothing in it can add a parameter.
		{"/requests/status.json?command=in_enqueue&input=http%3A%2F%2Fradio.example%2Flive%3Fa%3D1%26option%3Dx",
		 [](const VlcConnectionManager& c, json& r) {
			 return c.sendEnqueueMedia("http://radio.example/live?a=1&option=x", r);
		 }},
		{"/requests/status.json?command=audio_track&val=2",
		 [](const VlcConnectionManager& c, json& r) { return c.sendAudioTrack(2, r); }},
		{"/requests/status.json?command=subtitle_track&val=-1",
		 [](const VlcConnectionManager& c, json& r) { return c.sendSubtitleTrack(-1, r); }},
		// The delays are absolute seconds, to the millisecond, within an hour either way.
		{"/requests/status.json?command=subdelay&val=0.3",
		 [](const VlcConnectionManager& c, json& r) { return c.sendSubtitleDelay(0.3, r); }},
		{"/requests/status.json?command=subdelay&val=-1.235",
		 [](const VlcConnectionManager& c, json& r) { return c.sendSubtitleDelay(-1.2349, r); }},
		{"/requests/status.json?command=audiodelay&val=0",
		 [](const VlcConnectionManager& c, json& r) { return c.sendAudioDelay(std::nan(""), r); }},
		{"/requests/status.json?command=audiodelay&val=-3600",
		 [](const VlcConnectionManager& c, json& r) { return c.sendAudioDelay(-1e9, r); }},
		{"/requests/status.json?command=chapter&val=3",
		 [](const VlcConnectionManager& c, json& r) { return c.sendChapter(3, r); }},
		{"/requests/status.json?command=title&val=0",
		 [](const VlcConnectionManager& c, json& r) { return c.sendTitle(0, r); }},
		{"/requests/status.json?command=aspectratio&val=16:9",
		 [](const VlcConnectionManager& c, json& r) { return c.sendAspectRatio("16:9", r); }},
		{"/requests/status.json?command=aspectratio&val=default",
		 [](const VlcConnectionManager& c, json& r) { return c.sendAspectRatio("default", r); }},
		{"/requests/status.json?command=key&val=set-bookmark10",
		 [](const VlcConnectionManager& c, json& r) { return c.sendHotkey(VlcHotkey::SetBookmark10, r); }},
		{"/requests/status.json?command=key&val=subsync-marksub",
		 [](const VlcConnectionManager& c, json& r) { return c.sendHotkey(VlcHotkey::SubtitleSyncMarkSubtitle, r); }},
		// A subtitle goes as its local path, which VLC 3 makes into an MRL, the last value, encoded whole.
		{"/requests/status.json?command=addsubtitle&val=%2Fm%2FZo%C3%AB%20%26%20co.srt",
		 [](const VlcConnectionManager& c, json& r) { return c.sendAddSubtitle("/m/Zo\u00eb & co.srt", r); }},
		{"/requests/status.json?command=addsubtitle&val=C%3A%2Fa%20b.srt",
		 [](const VlcConnectionManager& c, json& r) { return c.sendAddSubtitle("file:///C:/a%20b.srt", r); }},
		{"/requests/status.json?command=pl_empty", &VlcConnectionManager::sendClearPlaylist},
		{"/requests/status.json?command=enableeq&val=1",
		 [](const VlcConnectionManager& c, json& r) { return c.sendEqualizer(true, r); }},
		{"/requests/status.json?command=enableeq&val=0",
		 [](const VlcConnectionManager& c, json& r) { return c.sendEqualizer(false, r); }},
		{"/requests/status.json?command=setpreset&val=0",
		 [](const VlcConnectionManager& c, json& r) { return c.sendPreset(0, r); }},
		{"/requests/status.json?command=setpreset&val=17",
		 [](const VlcConnectionManager& c, json& r) { return c.sendPreset(17, r); }},
		// The preamp within VLC's range, with a point whatever the locale.
		{"/requests/status.json?command=preamp&val=-3.5",
		 [](const VlcConnectionManager& c, json& r) { return c.sendPreamp(-3.5, r); }},
		{"/requests/status.json?command=preamp&val=20",
		 [](const VlcConnectionManager& c, json& r) { return c.sendPreamp(48, r); }},
		{"/requests/status.json?command=preamp&val=-20",
		 [](const VlcConnectionManager& c, json& r) { return c.sendPreamp(-1e300, r); }},
		{"/requests/status.json?command=preamp&val=0",
		 [](const VlcConnectionManager& c, json& r) { return c.sendPreamp(std::nan(""), r); }},
	};
	std::size_t sent = 0;
	for (const Case& c : cases)
	{
		json result = kStaleResult;
		EXPECT_TRUE(c.send(client, result)) << c.target << ": " << result;
		EXPECT_EQ(result, FakeVlcServer::sampleStatus()) << c.target;
		++sent;
		ASSERT_TRUE(server.waitForRequests(sent));
		EXPECT_EQ(server.requests().back(), expectedRequest(c.target, "127.0.0.1", "OnNlY3JldA==")) << c.target;
	}
	EXPECT_EQ(server.connectionCount(), sent);
	EXPECT_LE(server.silentConnectionCount(), 2 * sent) << "two wake-up calls a request at most";
}

// VLC 3.0 crashes now and then when it builds a status document just after a command that
// moves it to another item: such a command reads the status first and is sent where VLC's answer
// reads nothing of the player; its result is the status read before it.
TEST_F(VlcConnectionManagerTest, ACommandThatMovesToAnotherItemReadsTheStatusBeforeItAndNoneAfter)
{
	using Request = std::function<bool(const VlcConnectionManager&, json&)>;
	struct Case { const char* command; Request send; };
	const Case cases[] = {
		{"pl_next", &VlcConnectionManager::sendNext},
		{"pl_previous", &VlcConnectionManager::sendPrevious},
		// The MRL is the last value, percent-encoded whole: nothing in it can add a parameter.
		{"in_play&input=file%3A%2F%2F%2Fm%2FZo%25C3%25AB%2520%2526%2520co.ogg",
		 [](const VlcConnectionManager& c, json& r) { return c.sendPlayMedia("/m/Zo\u00eb & co.ogg", r); }},
		{"pl_play&id=42", [](const VlcConnectionManager& c, json& r) { return c.sendPlayItem(42, r); }},
	};
	json before = FakeVlcServer::sampleStatus();
	before["currentplid"] = 3;
	for (const Case& c : cases)
	{
		const std::size_t from = server.requestCount();
		server.setNextDocuments({before, FakeVlcServer::sampleStatus()});
		json result = kStaleResult;
		EXPECT_TRUE(c.send(client, result)) << c.command << ": " << result;
		EXPECT_EQ(result, before) << c.command;
		ASSERT_TRUE(server.waitForRequests(from + 2));
		const std::vector<std::string> requests = server.requests();
		EXPECT_EQ(std::vector<std::string>(requests.begin() + static_cast<std::ptrdiff_t>(from), requests.end()),
		          (std::vector<std::string>{
		              expectedRequest("/requests/status.json", "127.0.0.1", "OnNlY3JldA=="),
		              expectedRequest(std::string("/requests/browse.json?command=") + c.command, "127.0.0.1",
		                              "OnNlY3JldA==")}))
		    << c.command;
		// What VLC answered to the command was not the status.
		json status;
		EXPECT_TRUE(client.getStatus(status));
		EXPECT_EQ(status, FakeVlcServer::sampleStatus()) << c.command;
	}
}

// The status read fails: the command is not sent. The command fails: its failure is the result.
TEST_F(VlcConnectionManagerTest, ACommandThatMovesToAnotherItemFailsAsEitherOfItsRequestsFails)
{
	struct Case { const char* name; std::vector<Mode> modes; std::size_t requests; const char* reason; };
	const Case cases[] = {
		{"the status refused", {Mode::Unauthorized}, 1, "unauthorized"},
		{"the command refused", {Mode::Status, Mode::Unauthorized}, 2, "unauthorized"},
		{"the command answered with an unusual status", {Mode::Status, Mode::UnusualStatus}, 2, "httpStatus"},
	};
	for (const Case& c : cases)
	{
		const std::size_t from = server.requestCount();
		server.setNextModes(c.modes);
		json result = kStaleResult;
		EXPECT_FALSE(client.sendNext(result)) << c.name;
		EXPECT_EQ(result.value("reason", ""), c.reason) << c.name << ": " << result;
		EXPECT_EQ(server.requestCount() - from, c.requests) << c.name;
	}
}

TEST_F(VlcConnectionManagerTest, HostFieldHoldsTheHostAloneAndAuthorizationTheBase64OfColonAndPassword)
{
	struct Case { const char* host; const char* password; const char* base64; };
	const Case cases[] = {
		{"localhost", "secret", "OnNlY3JldA=="},
		{"127.0.0.1", "", "Og=="},  // no password is still sent, as the lone colon
		{"127.0.0.1", "pa:ss w\xc3\xb6rd", "OnBhOnNzIHfDtnJk"},
		{"127.0.0.1", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
		 "Onh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eA=="},
	};
	std::size_t sent = 0;
	for (const Case& c : cases)
	{
		client.setHost(c.host);
		client.setPassword(c.password);
		json result;
		EXPECT_TRUE(client.getStatus(result)) << c.host << ": " << result;
		ASSERT_TRUE(server.waitForRequests(++sent));
		EXPECT_EQ(server.requests().back(), expectedRequest("/requests/status.json", c.host, c.base64)) << c.password;
	}
}

TEST_F(VlcConnectionManagerTest, EverySpellingOfTheServersAddressReachesIt)
{
	// Plain numeric addresses skip the name lookup; everything else must still be looked up
	// and read the way the operating system reads it.
	struct Case { const char* host; std::string port; };
	const Case cases[] = {
		{"127.0.0.1", server.portText()},
		{"localhost", server.portText()},
		{"127.0.0.1", "0" + server.portText()},   // a leading zero, read as decimal
		{"127.1", server.portText()},             // the short form that inet_aton reads
	};
	std::size_t sent = 0;
	for (const Case& c : cases)
	{
		client.setHost(c.host);
		client.setPort(c.port);
		json result;
		EXPECT_TRUE(client.getStatus(result)) << c.host << " port " << c.port << ": " << result;
		ASSERT_TRUE(server.waitForRequests(++sent)) << c.host << " port " << c.port;
		EXPECT_EQ(server.requests().back(), expectedRequest("/requests/status.json", c.host, "OnNlY3JldA=="));
	}
}

TEST_F(VlcConnectionManagerTest, A200AnswerGivesExactlyTheDocumentItCarries)
{
	const json documents[] = {
		json::object(),
		json::parse(R"({"state": "paused", "volume": 0, "information": {"category": {"meta": {"title": "ü"}}}})"),
		json::array({1, 2}),  // any JSON counts; reading it is the status record's job
	};
	for (const json& document : documents)
	{
		server.setStatusDocument(document);
		json result = kStaleResult;
		EXPECT_TRUE(client.getStatus(result)) << result;
		EXPECT_EQ(result, document);
	}
}

TEST_F(VlcConnectionManagerTest, EveryFailedAnswerGivesItsErrorReport)
{
	const std::string unknown = "Received Unknown Error from Server.";
	const std::string connection = "Error connecting to VLC Server.";
	const std::string connectionLog = "Error connecting to VLC Server: ";
	const std::string okHeader = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
	const std::string notice = "<html><body><!-- VLC_PASSWORD_NOT_SET -->Password for Web interface has not been set.</body></html>";
	const std::string htmlHeader = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: ";
	struct Case
	{
		const char* name;
		Mode mode;
		std::string raw;
		std::string message;
		std::string logMessage;
		bool exact;
		const char* reason;
	};
	const Case cases[] = {
		{"401", Mode::Unauthorized, "", "Authentication to VLC Server failed.", "Authentication to VLC Server failed.", true,
		 "unauthorized"},
		{"403", Mode::Forbidden, "", unknown, "Received Unknown Error from Server: 403", true, "passwordNotSet"},
		{"VLC's notice page with 200", Mode::Raw, htmlHeader + std::to_string(notice.size()) + "\r\n\r\n" + notice, unknown,
		 "Received Unknown Error from Server: status 200 with a body that is not JSON", true, "passwordNotSet"},
		{"VLC's 404 page, as VLC without a password answers", Mode::Raw,
		 "HTTP/1.0 404 Not found\r\nContent-Length: 101\r\nContent-Type: text/html\r\n\r\n"
		 "<h1>404 Not found (/requests/status.json)</h1>\n<hr />\n<a href=\"http://www.videolan.org\">VideoLAN</a>\n",
		 unknown, "Received Unknown Error from Server: 404", true, "passwordNotSet"},
		{"another server's 404", Mode::Raw, "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nNot Found", unknown,
		 "Received Unknown Error from Server: 404", true, "httpStatus"},
		{"299", Mode::UnusualStatus, "", unknown, "Received Unknown Error from Server: 299", true, "httpStatus"},
		{"500 without reason", Mode::Raw, "HTTP/1.1 500 \r\nContent-Length: 0\r\n\r\n", unknown,
		 "Received Unknown Error from Server: 500", true, "httpStatus"},
		{"HTML page with 200", Mode::NotJson, "", unknown, "Received Unknown Error from Server: ", false, "notJson"},
		{"empty 200", Mode::Raw, okHeader + "Content-Length: 0\r\n\r\n", unknown,
		 "Received Unknown Error from Server: ", false, "notJson"},
		{"JSON with trailing text", Mode::Raw, okHeader + "Content-Length: 6\r\n\r\n{} {}\n", unknown,
		 "Received Unknown Error from Server: ", false, "notJson"},
		{"JSON with a comment", Mode::Raw, okHeader + "Content-Length: 10\r\n\r\n{/*c*/ 1}\n", unknown,
		 "Received Unknown Error from Server: ", false, "notJson"},
		{"closed at once", Mode::CloseAtOnce, "", connection, connectionLog, false, "noHttpAnswer"},
		{"closed mid-body", Mode::Raw, okHeader + "Content-Length: 100\r\n\r\n{\"state\":", connection, connectionLog, false,
		 "noHttpAnswer"},
		{"not HTTP", Mode::Raw, "SSH-2.0-OpenSSH_9.2\r\n\r\n", connection, connectionLog, false, "noHttpAnswer"},
		{"body over 8 MiB", Mode::Oversized, "", connection, connectionLog + "body limit exceeded", true, "noHttpAnswer"},
		{"header over 8 KiB", Mode::Raw, okHeader + "X-Padding: " + std::string(9000, 'p') + "\r\nContent-Length: 2\r\n\r\n{}",
		 connection, connectionLog + "header limit exceeded", true, "noHttpAnswer"},
	};
	for (const Case& c : cases)
	{
		server.setMode(c.mode);
		server.setRawAnswer(c.raw);
		json result = kStaleResult;
		EXPECT_FALSE(client.getStatus(result)) << c.name;
		expectErrorReport(result, c.message, c.logMessage, c.reason);
		if (c.exact)
			EXPECT_EQ(result.value("logMessage", ""), c.logMessage) << c.name;
		else
			EXPECT_GT(result.value("logMessage", "").size(), c.logMessage.size()) << c.name << ": the log names a reason";
	}
}

TEST_F(VlcConnectionManagerTest, AFailedShutdownAfterACompleteAnswerKeepsTheOutcome)
{
	// The peer's reset leaves the socket unconnected by the time the client shuts it down.
	server.setMode(Mode::ResetAfterAnswer);
	for (int i = 0; i < 5; ++i)
	{
		json result;
		EXPECT_TRUE(client.getStatus(result)) << result;
		EXPECT_EQ(result, FakeVlcServer::sampleStatus());
	}
}

TEST(VlcConnectionManagerUnreachable, ResolveAndConnectFailuresNameTheirStep)
{
	struct Case { const char* name; std::string host; std::string port; const char* step; };
	const Case cases[] = {
		{"nothing listening", "127.0.0.1", freePort(), "connect: "},
		{"unknown service name", "127.0.0.1", "no-such-service-here", "resolve: "},
	};
	for (const Case& c : cases)
	{
		VlcConnectionManager client;
		client.setHost(c.host);
		client.setPort(c.port);
		client.setPassword("secret");
		json result = kStaleResult;
		EXPECT_FALSE(client.sendNext(result)) << c.name;
		expectErrorReport(result, "Error connecting to VLC Server.", std::string("Error connecting to VLC Server: ") + c.step,
		                  "unreachable");
		EXPECT_EQ(result.dump().find("secret"), std::string::npos) << c.name;
	}
}

// A short limit in the tests of what happens when it runs out, so that none of them waits out
// the three seconds of kExchangeTimeLimit.
constexpr std::chrono::milliseconds kShortLimit{300};

void expectTimeLimitReport(VlcConnectionManager& ioClient, const std::string& inWhatTimedOut, const std::string& inReason)
{
	ioClient.setExchangeTimeLimit(kShortLimit);
	json result;
	const auto start = std::chrono::steady_clock::now();
	EXPECT_FALSE(ioClient.getStatus(result));
	EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15)) << "a stalled peer must not hold the caller";
	expectErrorReport(result, "Error connecting to VLC Server.", "", inReason);
	EXPECT_EQ(result.value("logMessage", ""),
	          "Error connecting to VLC Server: " + inWhatTimedOut + " timed out after 300 milliseconds");
}

TEST_F(VlcConnectionManagerTest, APeerThatNeverAnswersIsGivenUpAfterTheTimeLimit)
{
	server.setMode(Mode::NeverAnswer);
	expectTimeLimitReport(client, "waiting for the answer", "noHttpAnswer");
}

TEST_F(VlcConnectionManagerTest, AnAnswerTrickledByteByByteIsGivenUpAfterTheTimeLimit)
{
	server.setMode(Mode::Trickle);
	expectTimeLimitReport(client, "waiting for the answer", "noHttpAnswer");
}

TEST(VlcConnectionManagerUnreachable, AConnectionThatIsNeverAcceptedIsGivenUpAfterTheTimeLimit)
{
	// A listener with a full backlog that never accepts: the kernel drops further SYNs, so
	// the next connection attempt hangs.
	boost::asio::io_context ioContext;
	boost::asio::ip::tcp::acceptor listener(ioContext);
	const boost::asio::ip::tcp::endpoint loopback(boost::asio::ip::make_address("127.0.0.1"), 0);
	listener.open(loopback.protocol());
	listener.bind(loopback);
	listener.listen(0);
	// Started, never run: the kernel completes or drops these handshakes on its own.
	std::vector<boost::asio::ip::tcp::socket> fillers;
	for (int i = 0; i < 2; ++i)
	{
		fillers.emplace_back(ioContext);
		fillers.back().async_connect(listener.local_endpoint(), [](boost::system::error_code) {});
	}
	std::this_thread::sleep_for(std::chrono::milliseconds(100));

	VlcConnectionManager client;
	client.setPort(std::to_string(listener.local_endpoint().port()));
	expectTimeLimitReport(client, "connect: the connection", "unreachable");
}

TEST_F(VlcConnectionManagerTest, SettingsMayChangeWhileRequestsRunOnAnotherThread)
{
	std::atomic<bool> stop{false};
	std::thread setter([&] {
		for (int i = 0; !stop.load(); ++i)
		{
			client.setHost(i % 2 ? "localhost" : "127.0.0.1");
			client.setPassword(i % 2 ? "one" : "two");
			client.setPort(server.portText());
			std::this_thread::yield();
		}
	});
	for (int i = 0; i < 20; ++i)
	{
		json result;
		client.getStatus(result);
	}
	stop = true;
	setter.join();

	ASSERT_TRUE(server.waitForRequests(20));
	for (const std::string& request : server.requests())
	{
		const bool first = request.find("Host: localhost\r\n") != std::string::npos;
		const bool second = request.find("Host: 127.0.0.1\r\n") != std::string::npos;
		EXPECT_TRUE(first || second) << request;
		EXPECT_TRUE(request.find("Authorization: Basic Om9uZQ==\r\n") != std::string::npos ||
		            request.find("Authorization: Basic OnR3bw==\r\n") != std::string::npos ||
		            request.find("Authorization: Basic OnNlY3JldA==\r\n") != std::string::npos)
			<< request;
	}
}

TEST_F(VlcConnectionManagerTest, TheRateIsWrittenWithAPointWhateverTheLocale)
{
	const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
	if (std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") == nullptr && std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr)
		GTEST_SKIP() << "no locale with a decimal comma is installed";
	json result;
	const bool sent = client.sendRate(0.75, result);
	std::setlocale(LC_NUMERIC, previous.c_str());
	EXPECT_TRUE(sent) << result;
	ASSERT_TRUE(server.waitForRequests(1));
	EXPECT_EQ(server.requests().back(), expectedRequest("/requests/status.json?command=rate&val=0.75", "127.0.0.1", "OnNlY3JldA=="));
}

TEST_F(VlcConnectionManagerTest, AHotkeyOutsideTheTableIsRefusedWithoutARequest)
{
	json result = kStaleResult;
	EXPECT_FALSE(client.sendHotkey(static_cast<VlcHotkey>(-1), result));
	expectErrorReport(result, "Received Unknown Error from Server.", "Received Unknown Error from Server: ", "notSent");
	EXPECT_EQ(server.connectionCount(), 0u);
}

TEST_F(VlcConnectionManagerTest, NoMediaNoItemNoChapterNoPresetAndNoRatioOfVlcsAreRefusedWithoutARequest)
{
	using Request = std::function<bool(const VlcConnectionManager&, json&)>;
	const Request requests[] = {
		[](const VlcConnectionManager& c, json& r) { return c.sendPlayMedia("", r); },
		[](const VlcConnectionManager& c, json& r) { return c.sendEnqueueMedia(" \t\n", r); },
		[](const VlcConnectionManager& c, json& r) { return c.sendAddSubtitle("", r); },
		[](const VlcConnectionManager& c, json& r) { return c.sendAddSubtitle("http://example.com/a.srt", r); },
		[](const VlcConnectionManager& c, json& r) { return c.sendPlayItem(-1, r); },
		[](const VlcConnectionManager& c, json& r) { return c.sendChapter(-1, r); },
		[](const VlcConnectionManager& c, json& r) { return c.sendTitle(-2, r); },
		// Only VLC's own ratios: nothing of a setting reaches the query as it is.
		[](const VlcConnectionManager& c, json& r) { return c.sendAspectRatio("16:9&command=pl_empty", r); },
		[](const VlcConnectionManager& c, json& r) { return c.sendAspectRatio("", r); },
		[](const VlcConnectionManager& c, json& r) { return c.sendPreset(-1, r); },
		[](const VlcConnectionManager& c, json& r) { return c.sendPreset(18, r); },
	};
	for (const Request& request : requests)
	{
		json result = kStaleResult;
		EXPECT_FALSE(request(client, result));
		expectErrorReport(result, "Received Unknown Error from Server.", "Received Unknown Error from Server: ", "notSent");
	}
	EXPECT_EQ(server.connectionCount(), 0u);
}

TEST_F(VlcConnectionManagerTest, ThePlaylistIsReadTypedFromItsOwnResource)
{
	server.setPlaylist(FakeVlcServer::playlistOf(10000, 7));
	VlcPlaylist playlist;
	VlcConnectionManager::Failure failure;
	ASSERT_TRUE(client.readPlaylist(playlist, failure)) << failure.logMessage;
	EXPECT_EQ(playlist.size(), 10000u);
	EXPECT_TRUE(playlist.atPosition(7)->current);
	ASSERT_TRUE(server.waitForRequests(1));
	EXPECT_EQ(server.requests()[0], expectedRequest("/requests/playlist.json", "127.0.0.1", "OnNlY3JldA=="));
}

TEST_F(VlcConnectionManagerTest, APlaylistThatIsNoneGivesAFailureAndLeavesTheLastOne)
{
	struct Case
	{
		const char* name;
		Mode mode;
		std::string playlist;
		const char* reason;
	};
	const Case cases[] = {
		{"an HTML page", Mode::NotJson, "", "notJson"},
		{"not JSON", Mode::Status, "{\"children\":[", "notJson"},
		{"a body over the playlist's limit", Mode::Oversized, "", "noHttpAnswer"},
		{"the password refused", Mode::Unauthorized, "", "unauthorized"},
	};
	for (const Case& c : cases)
	{
		server.setMode(c.mode);
		server.setPlaylist(c.playlist);
		VlcPlaylist playlist;
		ASSERT_TRUE(VlcPlaylist::read(FakeVlcServer::playlistOf(2, 1), playlist));
		VlcConnectionManager::Failure failure;
		EXPECT_FALSE(client.readPlaylist(playlist, failure)) << c.name;
		EXPECT_EQ(failure.reason, c.reason) << c.name;
		EXPECT_FALSE(failure.message.empty()) << c.name;
		EXPECT_EQ(playlist.size(), 2u) << c.name;
	}
}

TEST_F(VlcConnectionManagerTest, ArtComesBackAsTheExactBytesOfTheAnswer)
{
	// Every byte value, NUL and invalid UTF-8 included.
	std::string art;
	for (int i = 0; i < 4096; ++i)
		art += static_cast<char>(i % 256);
	server.setArt(art);

	std::string bytes = "stale";
	json result = kStaleResult;
	EXPECT_TRUE(client.getArt(bytes, result)) << result;
	EXPECT_EQ(bytes, art);
	EXPECT_EQ(result, json::object());
	ASSERT_TRUE(server.waitForRequests(1));
	EXPECT_EQ(server.requests().back(), expectedRequest("/art", "127.0.0.1", "OnNlY3JldA=="));

	EXPECT_TRUE(client.getArtForItem(42, bytes, result)) << result;
	EXPECT_EQ(bytes, art);
	ASSERT_TRUE(server.waitForRequests(2));
	EXPECT_EQ(server.requests().back(), expectedRequest("/art?item=42", "127.0.0.1", "OnNlY3JldA=="));
}

TEST_F(VlcConnectionManagerTest, ArtHasItsOwnSizeLimitAndTheUsualErrorReports)
{
	const std::string connectionLog = "Error connecting to VLC Server: ";
	const std::size_t limit = VlcConnectionManager::kArtSizeLimit;
	struct Case { const char* name; Mode mode; std::string art; bool ok; std::string message; std::string logMessage; const char* reason; };
	const Case cases[] = {
		{"exactly at the limit", Mode::Status, std::string(limit, 'a'), true, "", "", ""},
		{"one byte over", Mode::Status, std::string(limit + 1, 'a'), false, "Error connecting to VLC Server.",
		 connectionLog + "body limit exceeded", "noHttpAnswer"},
		{"no art", Mode::Status, "", false, "Received Unknown Error from Server.", "Received Unknown Error from Server: 404",
		 "httpStatus"},
		{"wrong password", Mode::Unauthorized, "x", false, "Authentication to VLC Server failed.",
		 "Authentication to VLC Server failed.", "unauthorized"},
		{"no password set in VLC", Mode::Forbidden, "x", false, "Received Unknown Error from Server.",
		 "Received Unknown Error from Server: 403", "passwordNotSet"},
	};
	for (const Case& c : cases)
	{
		server.setMode(c.mode);
		server.setArt(c.art);
		std::string bytes = "stale";
		json result = kStaleResult;
		EXPECT_EQ(client.getArt(bytes, result), c.ok) << c.name << ": " << result;
		if (c.ok)
		{
			EXPECT_EQ(bytes.size(), c.art.size()) << c.name;
			continue;
		}
		EXPECT_EQ(bytes, "") << c.name;
		expectErrorReport(result, c.message, c.logMessage, c.reason);
		EXPECT_EQ(result.value("logMessage", ""), c.logMessage) << c.name;
	}
}

TEST_F(VlcConnectionManagerTest, ArtFromAPeerThatNeverAnswersIsGivenUpAfterTheTimeLimit)
{
	server.setMode(Mode::NeverAnswer);
	client.setExchangeTimeLimit(kShortLimit);
	std::string bytes;
	json result;
	const auto start = std::chrono::steady_clock::now();
	EXPECT_FALSE(client.getArt(bytes, result));
	EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
	EXPECT_EQ(result.value("logMessage", ""),
	          "Error connecting to VLC Server: waiting for the answer timed out after 300 milliseconds");
}
