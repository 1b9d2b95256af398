#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "ChildProcess.h"
#include "DeckScript.h"
#include "FreePort.h"
#include "PluginFrames.h"
#include "PluginLaunch.h"
#include "StreamDeckHost.h"
#include "TemporaryFolder.h"
#include "TestPaths.h"
#include "player/VlcConnectionManager.h"
#include "player/VlcStatus.h"
#include "plugin/setup/VlcSetup.h"

using nlohmann::json;
using namespace PluginFrames;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace
{
const char* const kSetupPluginUUID = "E2E-SETUP-PLUGIN-UUID";
const char* const kKey = "key-1";
const std::chrono::seconds kVlcStartLimit{20};

std::string contents(const fs::path& inPath)
{
	std::ifstream file(inPath, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::vector<std::string> linesOf(const std::string& inText)
{
	std::vector<std::string> lines;
	std::istringstream stream(inText);
	for (std::string line; std::getline(stream, line);)
		lines.push_back(line);
	return lines;
}

// The addresses that listen on TCP port inPort, as the kernel lists them (IPv4 and IPv6).
std::set<std::string> listeningAddresses(const std::string& inPort)
{
	std::set<std::string> addresses;
	char portHex[8];
	std::snprintf(portHex, sizeof portHex, "%04X", static_cast<unsigned>(std::stoul(inPort)));
	for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"})
	{
		std::ifstream file(table);
		std::string line;
		std::getline(file, line);
		while (std::getline(file, line))
		{
			std::istringstream fields(line);
			std::string slot, local, remote, state;
			fields >> slot >> local >> remote >> state;
			const std::size_t colon = local.find(':');
			if (state != "0A" || colon == std::string::npos || local.substr(colon + 1) != portHex)
				continue;
			const std::string address = local.substr(0, colon);
			if (address == "0100007F")
				addresses.insert("127.0.0.1");
			else if (address == "00000000")
				addresses.insert("0.0.0.0");
			else if (address == "00000000000000000000000001000000")
				addresses.insert("::1");
			else if (address == std::string(32, '0'))
				addresses.insert("::");
			else
				addresses.insert(address);
		}
	}
	return addresses;
}

// A real VLC with a home of the test's own, which it takes its settings from: the dummy interface
// alone, nothing of the web interface on its command line (tools/start-vlc --own-settings).
class VlcAtHome
{
public:
	explicit VlcAtHome(const fs::path& inHome) : mHome(inHome) {}

	std::vector<std::string> environment() const
	{
		return {"HOME=" + mHome.string(), "XDG_CONFIG_HOME=" + (mHome / ".config").string()};
	}

	// VLC writes its whole settings file, every option at its default, and ends.
	bool writeSettings() const
	{
		ChildProcess vlc(TestPaths::sourceDir() + "/tools/start-vlc", {"--write-settings"}, mHome.string(), environment());
		return vlc.waitForExit(kVlcStartLimit) && vlc.exitStatus() == 0;
	}

	void start()
	{
		mProcess = std::make_unique<ChildProcess>(TestPaths::sourceDir() + "/tools/start-vlc",
		                                          std::vector<std::string>{"--own-settings", "--media",
		                                                                   TestPaths::binaryDir() + "/vlc-media"},
		                                          mHome.string(), environment());
	}

	// Whether VLC has read its settings and started its interfaces, as its dummy interface
	// says, within the start's time: a VLC without its web interface answers nothing.
	bool up() const
	{
		const auto deadline = std::chrono::steady_clock::now() + kVlcStartLimit;
		while (std::chrono::steady_clock::now() < deadline && mProcess && !mProcess->hasExited())
		{
			if (output().find("using the dummy interface module") != std::string::npos)
				return true;
			std::this_thread::sleep_for(20ms);
		}
		return false;
	}

	void stop()
	{
		if (mProcess && !mProcess->hasExited())
		{
			mProcess->sendSignal(SIGTERM);
			mProcess->waitForExit(10s);
		}
		mProcess.reset();
	}

	// Whether its web interface answers 200 at inPort to inPassword, within the start's time.
	bool answers(const std::string& inPort, const std::string& inPassword) const
	{
		VlcConnectionManager client;
		client.setHost("127.0.0.1");
		client.setPort(inPort);
		client.setPassword(inPassword);
		const auto deadline = std::chrono::steady_clock::now() + kVlcStartLimit;
		while (std::chrono::steady_clock::now() < deadline && mProcess && !mProcess->hasExited())
		{
			json status;
			if (client.getStatus(status))
				return true;
			std::this_thread::sleep_for(100ms);
		}
		return false;
	}

	std::string output() const { return mProcess ? mProcess->standardOutput() + mProcess->standardError() : ""; }

	~VlcAtHome() { stop(); }

private:
	fs::path mHome;
	std::unique_ptr<ChildProcess> mProcess;
};

std::string sendToPlugin(bool inEveryAddress)
{
	return json{{"event", "sendToPlugin"},
	            {"action", kPlay},
	            {"context", kKey},
	            {"payload", {{"event", "com.brisko.vlc.rpc.setUpVlc"}, {"everyAddress", inEveryAddress}}}}
	    .dump();
}

json payloadOf(const std::optional<std::string>& inFrame)
{
	return inFrame ? json::parse(*inFrame).value("payload", json()) : json();
}

StreamDeckHost::Predicate inspectorEvent(const std::string& inEvent)
{
	return [inEvent](const std::string& frame) {
		const json message = json::parse(frame);
		return message.value("event", "") == "sendToPropertyInspector" &&
		       message.value("payload", json::object()).value("event", "") == inEvent;
	};
}
}

// A fresh VLC on this computer, its web interface off; one press of the settings page's button,
// one restart of VLC, and the keys work with the password the plugin made and stored. Without
// "other computers" the web interface listens on 127.0.0.1 alone; with it, on every address.
TEST(VlcSetupWithVlc, OnePressAndARestartGiveWorkingKeys)
{
	struct Case
	{
		bool everyAddress;
		// What VLC may listen on: IPv4's loopback address, or the wildcard addresses of IPv4 and
		// IPv6 (one or both, as the machine has them).
		std::set<std::string> listening;
		const char* host;
	};
	for (const Case& c : {Case{false, {"127.0.0.1"}, "127.0.0.1"}, Case{true, {"0.0.0.0", "::"}, ""}})
	{
		SCOPED_TRACE(c.everyAddress ? "other computers" : "this computer alone");
		TemporaryFolder home("vsd-home");
		ASSERT_TRUE(home.made());
		VlcAtHome vlc(home.path());
		ASSERT_TRUE(vlc.writeSettings());
		const fs::path file = home.path() / ".config" / "vlc" / "vlcrc";
		const std::string vlcsOwn = contents(file);
		ASSERT_EQ(vlcsOwn.rfind("\xEF\xBB\xBF###\n###  vlc 3.", 0), 0u) << vlcsOwn.substr(0, 40);
		vlc.start();
		ASSERT_TRUE(vlc.up()) << vlc.output();

		StreamDeckHost host;
		std::unique_ptr<ChildProcess> plugin = launchPlugin(host.port(), kSetupPluginUUID, vlc.environment());
		ASSERT_TRUE(host.waitForConnection());
		DeckScript deck(host);
		const std::string port = freePort();
		EXPECT_TRUE(listeningAddresses(port).empty());
		deck.appear(kPlay, kKey);
		host.sendText(json{{"event", "propertyInspectorDidAppear"}, {"action", kPlay}, {"context", kKey},
		                   {"device", "DEVICE-1"}}.dump());
		deck.sendSettings("127.0.0.1", port, "");
		host.sendText(R"({"event":"applicationDidLaunch","payload":{"application":"vlc"}})");

		// VLC runs, and nothing answers at its port: its web interface is off.
		std::size_t from = deck.mark();
		deck.press(kPlay, kKey);
		const json diagnosis = payloadOf(deck.waitFor(inspectorEvent("com.brisko.vlc.rpc.diagnosis"), from));
		EXPECT_EQ(diagnosis.value("case", ""), "webInterfaceOff") << diagnosis;

		from = deck.mark();
		host.sendText(sendToPlugin(c.everyAddress));
		const json stored = payloadOf(deck.waitFor(StreamDeckHost::hasEvent("setGlobalSettings"), from));
		const std::string password = stored.value("vlcPassword", "");
		EXPECT_EQ(password.size(), 20u) << stored;
		EXPECT_TRUE(std::all_of(password.begin(), password.end(),
		                        [](char inCharacter) { return std::isalnum(static_cast<unsigned char>(inCharacter)) != 0; }));
		EXPECT_EQ(stored.value("vlcPort", ""), port);
		const json answer = payloadOf(deck.waitFor(inspectorEvent("com.brisko.vlc.rpc.setUpVlcResult"), from));
		EXPECT_EQ(answer, (json{{"event", "com.brisko.vlc.rpc.setUpVlcResult"}, {"result", "done"}, {"vlcRuns", true},
		                        {"everyAddress", c.everyAddress}, {"file", file.string()}}));

		// The four lines changed, in their places; every other line as VLC wrote it; the copy.
		const std::vector<std::string> before = linesOf(vlcsOwn);
		const std::vector<std::string> after = linesOf(contents(file));
		ASSERT_EQ(after.size(), before.size());
		std::vector<std::pair<std::string, std::string>> changed;
		for (std::size_t index = 0; index < before.size(); ++index)
			if (before[index] != after[index])
				changed.emplace_back(before[index], after[index]);
		EXPECT_EQ(changed, (std::vector<std::pair<std::string, std::string>>{
		                       {"#http-password=", "http-password=" + password},
		                       {"#http-host=", std::string("http-host=") + c.host},
		                       {"#http-port=8080", "http-port=" + port},
		                       {"#extraintf=", "extraintf=http"}}));
		EXPECT_EQ(contents(file.string() + ".before-streamdeck"), vlcsOwn);

		// VLC started again takes the new settings.
		vlc.stop();
		vlc.start();
		ASSERT_TRUE(vlc.up()) << vlc.output();
		ASSERT_TRUE(vlc.answers(port, password)) << vlc.output();
		const std::set<std::string> listening = listeningAddresses(port);
		EXPECT_FALSE(listening.empty());
		EXPECT_TRUE(std::includes(c.listening.begin(), c.listening.end(), listening.begin(), listening.end()))
		    << ::testing::PrintToString(listening);
		host.sendText(R"({"event":"applicationDidLaunch","payload":{"application":"vlc"}})");
		from = deck.mark();
		deck.press(kPlay, kKey);
		EXPECT_TRUE(deck.waitFor(stateMessage(kKey, kConnected), from, 15s));

		// The password went to the application's global settings and nowhere else.
		for (const std::string& frame : host.frames())
		{
			const bool holdsPassword = frame.find(password) != std::string::npos;
			EXPECT_TRUE(!holdsPassword || json::parse(frame).value("event", "") == "setGlobalSettings") << frame;
		}

		host.close();
		ASSERT_TRUE(plugin->waitForExit(10s));
		EXPECT_EQ(plugin->standardOutput(), "");
		EXPECT_EQ(plugin->standardError(), "");
	}
}

// VLC's own whole file, as VLC 3 saves it, in the shapes it takes on users' computers: as written
// here, with Windows' line endings, with another extra interface, set up once already. Only the
// four lines change, each keeping its ending; the copy holds the file as it was.
TEST(VlcSetupWithVlc, VlcsOwnFileInEachShapeChangesInItsFourLinesAlone)
{
	TemporaryFolder home("vsd-home");
	ASSERT_TRUE(home.made());
	ASSERT_TRUE(VlcAtHome(home.path()).writeSettings());
	const std::string vlcsOwn = contents(home.path() / ".config" / "vlc" / "vlcrc");
	ASSERT_GT(vlcsOwn.size(), 10000u);
	const auto replaced = [&](std::string inText, const std::string& inLine, const std::string& inBy) {
		const std::size_t at = inText.find("\n" + inLine + "\n");
		EXPECT_NE(at, std::string::npos) << inLine;
		return at == std::string::npos ? inText : inText.replace(at + 1, inLine.size(), inBy);
	};
	std::string crlf;
	for (char character : vlcsOwn)
		crlf += character == '\n' ? std::string("\r\n") : std::string(1, character);
	const VlcrcEdit::Settings settings{"Pw0rdPw0rdPw0rdPw0rd", "8090", false};
	const std::string setUp = VlcrcEdit::apply(vlcsOwn, {"older", "8080", true}).text;
	using Changes = std::vector<std::pair<std::string, std::string>>;
	struct Shape
	{
		const char* name;
		std::string before;
		Changes changed;
	};
	const Changes fromDefaults{{"#http-password=", "http-password=Pw0rdPw0rdPw0rdPw0rd"},
	                           {"#http-host=", "http-host=127.0.0.1"},
	                           {"#http-port=8080", "http-port=8090"},
	                           {"#extraintf=", "extraintf=http"}};
	Changes withCarriageReturns;
	for (const auto& change : fromDefaults)
		withCarriageReturns.emplace_back(change.first + "\r", change.second + "\r");
	const Shape shapes[] = {
		{"as VLC writes it here", vlcsOwn, fromDefaults},
		{"with Windows' line endings", crlf, withCarriageReturns},
		{"with another extra interface", replaced(vlcsOwn, "#extraintf=", "extraintf=oldrc"),
		 {{"#http-password=", "http-password=Pw0rdPw0rdPw0rdPw0rd"},
		  {"#http-host=", "http-host=127.0.0.1"},
		  {"#http-port=8080", "http-port=8090"},
		  {"extraintf=oldrc", "extraintf=oldrc:http"}}},
		{"set up before", setUp,
		 {{"http-password=older", "http-password=Pw0rdPw0rdPw0rdPw0rd"},
		  {"http-host=", "http-host=127.0.0.1"},
		  {"http-port=8080", "http-port=8090"}}},
	};
	for (const Shape& shape : shapes)
	{
		SCOPED_TRACE(shape.name);
		TemporaryFolder folder("vsd-vlcrc");
		const fs::path file = folder.path() / "vlcrc";
		std::ofstream(file, std::ios::binary) << shape.before;
		ASSERT_EQ(VlcSetup::setUpFiles({file.string()}, settings).result, VlcSetup::Outcome::Result::Done);
		const std::vector<std::string> before = linesOf(shape.before);
		const std::vector<std::string> after = linesOf(contents(file));
		ASSERT_EQ(after.size(), before.size());
		Changes changed;
		for (std::size_t index = 0; index < before.size(); ++index)
			if (before[index] != after[index])
				changed.emplace_back(before[index], after[index]);
		EXPECT_EQ(changed, shape.changed);
		EXPECT_EQ(contents(file.string() + VlcSetup::kCopySuffix), shape.before);
	}
}

// The set-up of a VLC that runs on another computer writes nothing here.
TEST(VlcSetupWithVlc, AnotherComputersVlcIsNotSetUpHere)
{
	TemporaryFolder home("vsd-home");
	ASSERT_TRUE(home.made());
	VlcAtHome vlc(home.path());
	StreamDeckHost host;
	std::unique_ptr<ChildProcess> plugin = launchPlugin(host.port(), kSetupPluginUUID, vlc.environment());
	ASSERT_TRUE(host.waitForConnection());
	DeckScript deck(host);
	deck.appear(kPlay, kKey);
	deck.sendSettings("192.168.1.20", "8080", "");
	const std::size_t from = deck.mark();
	host.sendText(sendToPlugin(false));
	const json answer = payloadOf(deck.waitFor(inspectorEvent("com.brisko.vlc.rpc.setUpVlcResult"), from));
	EXPECT_EQ(answer.value("result", ""), "notThisComputer") << answer;
	EXPECT_FALSE(fs::exists(home.path() / ".config"));
	EXPECT_TRUE(deck.settle());
	for (const std::string& frame : host.frames())
		EXPECT_NE(json::parse(frame).value("event", ""), "setGlobalSettings") << frame;
	host.close();
	ASSERT_TRUE(plugin->waitForExit(10s));
}
