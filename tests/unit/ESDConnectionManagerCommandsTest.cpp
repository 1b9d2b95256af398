#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <thread>
#include <vector>

#include "ConnectedManager.h"
#include "PluginFrames.h"

using nlohmann::json;
using namespace std::chrono_literals;

namespace
{
struct CommandCase
{
	const char* name;
	std::function<void(ESDConnectionManager&)> command;
	std::string expected;  // the exact frame, or empty when nothing is sent
};

const std::string kPng = "data:image/png;base64,";

// Issues every command on the test thread, then a sentinel log line, and compares the
// frames that arrived after the registration with the expected texts, in order.
void expectFrames(const std::vector<CommandCase>& cases)
{
	ConnectedManager connected(nullptr, "plugin-uuid");
	ASSERT_TRUE(connected.registered());

	std::vector<std::string> expected;
	for (const CommandCase& c : cases)
	{
		c.command(connected.manager);
		if (!c.expected.empty())
			expected.push_back(c.expected);
	}
	connected.manager.LogMessage("sentinel");
	ASSERT_TRUE(connected.host.waitForFrame(1 + expected.size()).has_value());

	const std::vector<std::string> frames = connected.host.frames();
	ASSERT_EQ(frames.size(), expected.size() + 2);
	std::size_t index = 1;
	for (const CommandCase& c : cases)
	{
		if (!c.expected.empty())
		{
			EXPECT_EQ(frames[index++], c.expected) << c.name;
		}
	}
	EXPECT_EQ(frames.back(), PluginFrames::logLine("sentinel"));
}
}

TEST(ESDConnectionManagerCommands, SendEachCommandCompactWithSortedMembers)
{
	using M = ESDConnectionManager;
	expectFrames({
		{"SetTitle", [](M& m) { m.SetTitle("T", "C", 0); },
		 R"({"context":"C","event":"setTitle","payload":{"target":0,"title":"T"}})"},
		{"SetTitle other target", [](M& m) { m.SetTitle("", "", -3); },
		 R"({"context":"","event":"setTitle","payload":{"target":-3,"title":""}})"},
		{"SetState", [](M& m) { m.SetState(1, "C"); },
		 R"({"context":"C","event":"setState","payload":{"state":1}})"},
		{"ShowAlertForContext", [](M& m) { m.ShowAlertForContext("C"); },
		 R"({"context":"C","event":"showAlert"})"},
		{"ShowOKForContext", [](M& m) { m.ShowOKForContext("C"); },
		 R"({"context":"C","event":"showOk"})"},
		{"SetSettings", [](M& m) { m.SetSettings({{"z", 1}, {"a", {{"y", true}, {"b", nullptr}}}}, "C"); },
		 R"({"context":"C","event":"setSettings","payload":{"a":{"b":null,"y":true},"z":1}})"},
		{"SetSettings null", [](M& m) { m.SetSettings(nullptr, "C"); },
		 R"({"context":"C","event":"setSettings","payload":null})"},
		{"SetSettings array", [](M& m) { m.SetSettings(json::array({2, "x"}), "C"); },
		 R"({"context":"C","event":"setSettings","payload":[2,"x"]})"},
		{"SetFeedback", [](M& m) { m.SetFeedback({{"value", "64 %"}, {"indicator", {{"value", 64}}}}, "C"); },
		 R"({"context":"C","event":"setFeedback","payload":{"indicator":{"value":64},"value":"64 %"}})"},
		{"SetFeedbackLayout", [](M& m) { m.SetFeedbackLayout("$B1", "C"); },
		 R"({"context":"C","event":"setFeedbackLayout","payload":{"layout":"$B1"}})"},
		{"SendToPropertyInspector", [](M& m) { m.SendToPropertyInspector("A", "C", {{"state", "ok"}, {"event", "e"}}); },
		 R"({"action":"A","context":"C","event":"sendToPropertyInspector","payload":{"event":"e","state":"ok"}})"},
		{"RequestGlobalSettings", [](M& m) { m.RequestGlobalSettings("D"); },
		 R"({"context":"plugin-uuid","device":"D","event":"getGlobalSettings"})"},
		{"SwitchToProfile", [](M& m) { m.SwitchToProfile("D", "P"); },
		 R"({"context":"plugin-uuid","device":"D","event":"switchToProfile","payload":{"profile":"P"}})"},
		{"SwitchToProfile without profile", [](M& m) { m.SwitchToProfile("D", ""); },
		 R"({"context":"plugin-uuid","device":"D","event":"switchToProfile"})"},
		{"SwitchToProfile without device", [](M& m) { m.SwitchToProfile("", "P"); }, ""},
		{"LogMessage", [](M& m) { m.LogMessage("key pressed: x"); },
		 R"({"event":"logMessage","payload":{"message":"key pressed: x"}})"},
		{"LogMessage empty", [](M& m) { m.LogMessage(""); }, ""},
		{"escapes and raw UTF-8", [](M& m) { m.SetTitle("q\"b\\n\n\t\x01 \xc3\xa9\xe2\x82\xac", "E", 0); },
		 "{\"context\":\"E\",\"event\":\"setTitle\",\"payload\":{\"target\":0,\"title\":\"q\\\"b\\\\n\\n\\t\\u0001 \xc3\xa9\xe2\x82\xac\"}}"},
	});
}

TEST(ESDConnectionManagerCommands, CommandsForSeveralKeysSendWhatTheOneKeyCommandsSendInTurn)
{
	const std::set<std::string> contexts = {"A", "b \"q\" \\", "\xc3\xa9\t"};
	const json payload = {{"state", "ok \"x\""}, {"event", "e"}};
	using M = ESDConnectionManager;
	std::vector<CommandCase> cases;
	// One case a call; the frames of the one-key commands, built as they are, follow it.
	const auto forEach = [&](const char* name, std::function<void(M&)> command,
	                         const std::function<json(const std::string&)>& oneKey) {
		bool first = true;
		for (const std::string& context : contexts)
		{
			cases.push_back({name, first ? command : [](M&) {}, oneKey(context).dump()});
			first = false;
		}
	};
	forEach("SetStateForContexts", [&](M& m) { m.SetStateForContexts(1, contexts); }, [](const std::string& c) {
		return json{{"context", c}, {"event", "setState"}, {"payload", {{"state", 1}}}};
	});
	forEach("SetTitleForContexts", [&](M& m) { m.SetTitleForContexts("t\n\xe2\x82\xac", contexts, 0); },
	        [](const std::string& c) {
		        return json{{"context", c}, {"event", "setTitle"}, {"payload", {{"target", 0}, {"title", "t\n\xe2\x82\xac"}}}};
	        });
	forEach("SendToPropertyInspectorForContexts",
	        [&](M& m) { m.SendToPropertyInspectorForContexts("act", contexts, payload); },
	        [&](const std::string& c) {
		        return json{{"action", "act"}, {"context", c}, {"event", "sendToPropertyInspector"}, {"payload", payload}};
	        });
	const json second = {{"case", "ok"}};
	bool first = true;
	for (const std::string& context : contexts)
	{
		cases.push_back({"several messages a key",
		                 first ? [&](M& m) { m.SendToPropertyInspectorForContexts(contexts, {{"act", payload}, {"two", second}}); }
		                       : std::function<void(M&)>([](M&) {}),
		                 json{{"action", "act"}, {"context", context}, {"event", "sendToPropertyInspector"}, {"payload", payload}}.dump()});
		cases.push_back({"several messages a key, second", [](M&) {},
		                 json{{"action", "two"}, {"context", context}, {"event", "sendToPropertyInspector"}, {"payload", second}}.dump()});
		first = false;
	}
	cases.push_back({"no keys", [](M& m) { m.SetStateForContexts(0, {}); }, ""});
	cases.push_back({"grouped", [](M& m) {
		ESDConnectionManager::FrameGroup together(m);
		m.SetStateForContexts(0, {"G"});
		m.ShowOKForContext("G");
	}, R"({"context":"G","event":"setState","payload":{"state":0}})"});
	cases.push_back({"grouped, second frame", [](M&) {}, R"({"context":"G","event":"showOk"})"});
	expectFrames(cases);
}

TEST(ESDConnectionManagerCommands, SetImagePutsThePngPrefixInFrontUnlessItIsThere)
{
	// One key a case: images for the same key would supersede each other while they wait.
	const auto frame = [](const std::string& context, const std::string& image) {
		return R"({"context":")" + context + R"(","event":"setImage","payload":{"image":")" + image +
		       R"(","target":0}})";
	};
	using M = ESDConnectionManager;
	expectFrames({
		{"empty", [](M& m) { m.SetImage("", "C1", 0); }, frame("C1", "")},
		{"raw base64", [](M& m) { m.SetImage("iVBORw0K", "C2", 0); }, frame("C2", kPng + "iVBORw0K")},
		{"prefixed", [](M& m) { m.SetImage(kPng + "iVBORw0K", "C3", 0); }, frame("C3", kPng + "iVBORw0K")},
		{"prefix alone", [](M& m) { m.SetImage(kPng, "C4", 0); }, frame("C4", kPng)},
		{"part of the prefix", [](M& m) { m.SetImage(kPng.substr(0, 10), "C5", 0); },
		 frame("C5", kPng + kPng.substr(0, 10))},
		{"other media type", [](M& m) { m.SetImage("data:image/svg+xml;base64,PHN2Zz4=", "C6", 0); },
		 frame("C6", kPng + "data:image/svg+xml;base64,PHN2Zz4=")},
	});
}

TEST(ESDConnectionManagerCommands, TextThatIsNotUtf8FailsOnlyThatCommand)
{
	using M = ESDConnectionManager;
	const std::vector<std::function<void(M&)>> invalid = {
		[](M& m) { m.SetTitle("\xff", "C", 0); },
		[](M& m) { m.SetState(1, "\xc3"); },
		[](M& m) { m.SendToPropertyInspector("A", "C", {{"state", "bad \xe2\x82"}}); },
		[](M& m) { m.LogMessage("\x80"); },
	};
	std::vector<CommandCase> cases;
	for (const auto& command : invalid)
	{
		cases.push_back({"not UTF-8", [command](M& m) { EXPECT_THROW(command(m), json::type_error); }, ""});
		cases.push_back({"next command", [](M& m) { m.ShowOKForContext("C"); }, R"({"context":"C","event":"showOk"})"});
	}
	expectFrames(cases);
}

TEST(ESDConnectionManagerCommands, AreDroppedBeforeTheConnectionOpensAndAfterItEnds)
{
	StreamDeckHost host;
	ESDConnectionManager manager(host.port(), "plugin-uuid", "registerPlugin", "{}", nullptr);
	manager.SetTitle("early", "C", 0);
	manager.LogMessage("early");
	manager.RequestGlobalSettings("D");

	auto run = std::async(std::launch::async, [&] { manager.Run(); });
	ASSERT_TRUE(host.waitForFrame(0).has_value());
	manager.LogMessage("open");
	ASSERT_TRUE(host.waitForFrame(1).has_value());

	host.close();
	ASSERT_EQ(run.wait_for(10s), std::future_status::ready);
	manager.SetTitle("late", "C", 0);
	manager.LogMessage("late");

	EXPECT_EQ(host.frames(), (std::vector<std::string>{
		PluginFrames::registration("registerPlugin", "plugin-uuid"),
		PluginFrames::logLine("open"),
	}));
}

TEST(ESDConnectionManagerCommands, ARegistrationThatCannotBeSerialisedEndsTheConnection)
{
	StreamDeckHost host;
	ESDConnectionManager manager(host.port(), "uuid \xff", "registerPlugin", "{}", nullptr);
	auto run = std::async(std::launch::async, [&] { manager.Run(); });
	ASSERT_EQ(run.wait_for(10s), std::future_status::ready);
	EXPECT_TRUE(host.waitForDisconnect());
	EXPECT_EQ(host.frames(), std::vector<std::string>{});
	EXPECT_EQ(host.connectionCount(), 1);
}

TEST(ESDConnectionManagerCommands, FramesFromSeveralThreadsAllArriveEachThreadsInItsOwnOrder)
{
	const int kThreads = 4;
	const int kFramesPerThread = 200;
	ConnectedManager connected(nullptr, "plugin-uuid");
	ASSERT_TRUE(connected.registered());

	std::vector<std::thread> senders;
	for (int t = 0; t < kThreads; ++t)
		senders.emplace_back([&connected, t] {
			for (int n = 0; n < kFramesPerThread; ++n)
				connected.manager.LogMessage(std::to_string(t) + ":" + std::to_string(n));
		});
	for (std::thread& sender : senders)
		sender.join();
	ASSERT_TRUE(connected.host.waitForFrame(kThreads * kFramesPerThread).has_value())
	    << "frames arrived: " << connected.host.frames().size();

	std::vector<int> next(kThreads, 0);
	const std::vector<std::string> frames = connected.host.frames();
	for (std::size_t i = 1; i < frames.size(); ++i)
	{
		const std::string message = json::parse(frames[i])["payload"]["message"];
		const int thread = std::stoi(message.substr(0, message.find(':')));
		ASSERT_EQ(message, std::to_string(thread) + ":" + std::to_string(next[thread])) << "frame " << i;
		++next[thread];
	}
	EXPECT_EQ(next, std::vector<int>(kThreads, kFramesPerThread));
}
