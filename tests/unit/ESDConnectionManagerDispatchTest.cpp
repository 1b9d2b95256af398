#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "ConnectedManager.h"
#include "host/ESDBasePlugin.h"

using nlohmann::json;
using namespace std::chrono_literals;

namespace
{
// Records every plugin operation as one JSON object, in call order. A context of
// "throw" makes the operation raise after recording.
class RecordingPlugin : public ESDBasePlugin
{
public:
	void KeyDownForAction(const std::string& a, const std::string& c, const json& p, const std::string& d) override
	{
		recordKeyEvent("KeyDownForAction", a, c, p, d);
	}
	void KeyUpForAction(const std::string& a, const std::string& c, const json& p, const std::string& d) override
	{
		recordKeyEvent("KeyUpForAction", a, c, p, d);
	}
	void WillAppearForAction(const std::string& a, const std::string& c, const json& p, const std::string& d) override
	{
		recordKeyEvent("WillAppearForAction", a, c, p, d);
	}
	void WillDisappearForAction(const std::string& a, const std::string& c, const json& p,
	                            const std::string& d) override
	{
		recordKeyEvent("WillDisappearForAction", a, c, p, d);
	}
	void SendToPlugin(const std::string& a, const std::string& c, const json& p, const std::string& d) override
	{
		recordKeyEvent("SendToPlugin", a, c, p, d);
	}
	void DeviceDidConnect(const std::string& d, const json& info) override
	{
		record({{"op", "DeviceDidConnect"}, {"device", d}, {"deviceInfo", info}});
	}
	void DeviceDidDisconnect(const std::string& d) override
	{
		record({{"op", "DeviceDidDisconnect"}, {"device", d}});
	}
	void DidReceiveGlobalSettings(const json& p) override
	{
		record({{"op", "DidReceiveGlobalSettings"}, {"payload", p}});
	}
	void ApplicationDidLaunchForApp(const std::string& application) override
	{
		record({{"op", "ApplicationDidLaunchForApp"}, {"application", application}});
	}
	void ApplicationDidTerminateForApp(const std::string& application) override
	{
		record({{"op", "ApplicationDidTerminateForApp"}, {"application", application}});
	}
	void SystemDidWakeUp() override { record({{"op", "SystemDidWakeUp"}}); }
	void DialRotateForAction(const std::string& a, const std::string& c, const json& p, const std::string& d) override
	{
		recordKeyEvent("DialRotateForAction", a, c, p, d);
	}
	void DialDownForAction(const std::string& a, const std::string& c, const json& p, const std::string& d) override
	{
		recordKeyEvent("DialDownForAction", a, c, p, d);
	}
	void DialUpForAction(const std::string& a, const std::string& c, const json& p, const std::string& d) override
	{
		recordKeyEvent("DialUpForAction", a, c, p, d);
	}
	void TouchTapForAction(const std::string& a, const std::string& c, const json& p, const std::string& d) override
	{
		recordKeyEvent("TouchTapForAction", a, c, p, d);
	}
	void PropertyInspectorDidAppear(const std::string& a, const std::string& c, const std::string& d) override
	{
		record({{"op", "PropertyInspectorDidAppear"}, {"action", a}, {"context", c}, {"device", d}});
	}
	void PropertyInspectorDidDisappear(const std::string& a, const std::string& c, const std::string& d) override
	{
		record({{"op", "PropertyInspectorDidDisappear"}, {"action", a}, {"context", c}, {"device", d}});
	}
	void DidReceiveSettingsForAction(const std::string& a, const std::string& c, const json& p,
	                                 const std::string& d) override
	{
		recordKeyEvent("DidReceiveSettingsForAction", a, c, p, d);
	}

	// Waits until `count` calls are recorded; returns all recorded calls.
	std::vector<json> waitForCalls(std::size_t count)
	{
		std::unique_lock<std::mutex> lock(mMutex);
		mChanged.wait_for(lock, 10s, [&] { return mCalls.size() >= count; });
		return mCalls;
	}

	std::vector<json> calls()
	{
		std::lock_guard<std::mutex> lock(mMutex);
		return mCalls;
	}

private:
	void recordKeyEvent(const char* op, const std::string& a, const std::string& c, const json& p,
	                    const std::string& d)
	{
		record({{"op", op}, {"action", a}, {"context", c}, {"payload", p}, {"device", d}});
		if (c == "throw")
			throw std::runtime_error("plugin operation failed");
	}

	void record(json call)
	{
		{
			std::lock_guard<std::mutex> lock(mMutex);
			mCalls.push_back(std::move(call));
		}
		mChanged.notify_all();
	}

	std::mutex mMutex;
	std::condition_variable mChanged;
	std::vector<json> mCalls;
};

const char* const kSentinelFrame = R"({"event":"deviceDidDisconnect","device":"sentinel"})";
const json kSentinelCall = {{"op", "DeviceDidDisconnect"}, {"device", "sentinel"}};

json keyCall(const char* op, const char* action, const char* context, const json& payload, const char* device)
{
	return {{"op", op}, {"action", action}, {"context", context}, {"payload", payload}, {"device", device}};
}

struct RoutingCase
{
	const char* name;
	std::string frame;
	json expected;  // the one call, or null for none
};

// Sends each case's frame followed by a sentinel frame, so that "no call" is known for
// certain once the sentinel's call arrives, and so that every frame is followed by one
// that must still be handled.
void expectRouting(const std::vector<RoutingCase>& cases)
{
	RecordingPlugin plugin;
	ConnectedManager connected(&plugin);
	ASSERT_TRUE(connected.registered());

	std::size_t seen = 0;
	for (const RoutingCase& c : cases)
	{
		connected.host.sendText(c.frame);
		connected.host.sendText(kSentinelFrame);
		const std::size_t expectedCalls = seen + (c.expected.is_null() ? 1 : 2);
		const std::vector<json> calls = plugin.waitForCalls(expectedCalls);
		ASSERT_EQ(calls.size(), expectedCalls) << c.name;
		if (!c.expected.is_null())
		{
			EXPECT_EQ(calls[seen], c.expected) << c.name;
		}
		EXPECT_EQ(calls.back(), kSentinelCall) << c.name;
		seen = expectedCalls;
	}
}
}

TEST(ESDConnectionManagerDispatch, RoutesEachEventToItsOperationWithTheEnvelopeMembers)
{
	const json payload = {{"settings", {{"k", "v"}}}, {"state", 1}};
	const json info = {{"name", "Deck"}, {"type", 0}};
	expectRouting({
		{"keyDown", R"({"event":"keyDown","action":"a","context":"c","device":"d","payload":{"settings":{"k":"v"},"state":1}})",
		 keyCall("KeyDownForAction", "a", "c", payload, "d")},
		{"keyUp", R"({"event":"keyUp","action":"a","context":"c","device":"d","payload":{}})",
		 keyCall("KeyUpForAction", "a", "c", json::object(), "d")},
		{"willAppear", R"({"event":"willAppear","action":"a","context":"c","device":"d","payload":{"state":1}})",
		 keyCall("WillAppearForAction", "a", "c", {{"state", 1}}, "d")},
		{"willDisappear", R"({"device":"d","context":"c","action":"a","event":"willDisappear"})",
		 keyCall("WillDisappearForAction", "a", "c", nullptr, "d")},
		{"sendToPlugin", R"({"event":"sendToPlugin","action":"a","context":"c","payload":{"x":[1,2]}})",
		 keyCall("SendToPlugin", "a", "c", {{"x", {1, 2}}}, "")},
		{"deviceDidConnect", R"({"event":"deviceDidConnect","device":"d","deviceInfo":{"name":"Deck","type":0}})",
		 {{"op", "DeviceDidConnect"}, {"device", "d"}, {"deviceInfo", info}}},
		{"deviceInfo only in payload", R"({"event":"deviceDidConnect","device":"d","payload":{"deviceInfo":{"name":"Deck"}}})",
		 {{"op", "DeviceDidConnect"}, {"device", "d"}, {"deviceInfo", nullptr}}},
		{"deviceDidDisconnect", R"({"event":"deviceDidDisconnect","device":"d","context":"ignored"})",
		 {{"op", "DeviceDidDisconnect"}, {"device", "d"}}},
		{"didReceiveGlobalSettings", R"({"event":"didReceiveGlobalSettings","context":"u","payload":{"settings":{"vlcPort":"8080"}}})",
		 {{"op", "DidReceiveGlobalSettings"}, {"payload", {{"settings", {{"vlcPort", "8080"}}}}}}},
		{"non-ASCII passes unchanged", "{\"event\":\"keyDown\",\"context\":\"\xce\xba\xce\xbb \\u00e9\"}",
		 keyCall("KeyDownForAction", "", "\xce\xba\xce\xbb \xc3\xa9", nullptr, "")},
	});
}

TEST(ESDConnectionManagerDispatch, RoutesApplicationWakeAndPropertyInspectorEvents)
{
	const auto inspectorCall = [](const char* op, const char* action, const char* context, const char* device) {
		return json{{"op", op}, {"action", action}, {"context", context}, {"device", device}};
	};
	expectRouting({
		{"applicationDidLaunch", R"({"event":"applicationDidLaunch","payload":{"application":"vlc.exe"}})",
		 {{"op", "ApplicationDidLaunchForApp"}, {"application", "vlc.exe"}}},
		{"applicationDidTerminate", R"({"event":"applicationDidTerminate","payload":{"application":"org.videolan.vlc"}})",
		 {{"op", "ApplicationDidTerminateForApp"}, {"application", "org.videolan.vlc"}}},
		{"application outside the payload", R"({"event":"applicationDidLaunch","application":"vlc"})",
		 {{"op", "ApplicationDidLaunchForApp"}, {"application", ""}}},
		{"application not a string", R"({"event":"applicationDidTerminate","payload":{"application":7}})",
		 {{"op", "ApplicationDidTerminateForApp"}, {"application", ""}}},
		{"systemDidWakeUp", R"({"event":"systemDidWakeUp"})", {{"op", "SystemDidWakeUp"}}},
		{"propertyInspectorDidAppear",
		 R"({"event":"propertyInspectorDidAppear","action":"a","context":"c","device":"d"})",
		 inspectorCall("PropertyInspectorDidAppear", "a", "c", "d")},
		{"propertyInspectorDidDisappear",
		 R"({"event":"propertyInspectorDidDisappear","action":"a","context":"c","device":"d","payload":{"x":1}})",
		 inspectorCall("PropertyInspectorDidDisappear", "a", "c", "d")},
		{"inspector event without members", R"({"event":"propertyInspectorDidAppear"})",
		 inspectorCall("PropertyInspectorDidAppear", "", "", "")},
		{"didReceiveSettings",
		 R"({"event":"didReceiveSettings","action":"a","context":"c","device":"d","payload":{"settings":{"seconds":30}}})",
		 {{"op", "DidReceiveSettingsForAction"}, {"action", "a"}, {"context", "c"},
		  {"payload", {{"settings", {{"seconds", 30}}}}}, {"device", "d"}}},
	});
}

TEST(ESDConnectionManagerDispatch, RoutesDialAndTouchStripEvents)
{
	const json rotate = {{"controller", "Encoder"}, {"settings", {{"step", 5}}}, {"ticks", -2}, {"pressed", false}};
	expectRouting({
		{"dialRotate",
		 R"({"event":"dialRotate","action":"a","context":"c","device":"d","payload":{"controller":"Encoder","settings":{"step":5},"ticks":-2,"pressed":false}})",
		 keyCall("DialRotateForAction", "a", "c", rotate, "d")},
		{"dialDown", R"({"event":"dialDown","action":"a","context":"c","device":"d","payload":{"settings":{}}})",
		 keyCall("DialDownForAction", "a", "c", {{"settings", json::object()}}, "d")},
		{"dialUp", R"({"event":"dialUp","action":"a","context":"c","device":"d"})",
		 keyCall("DialUpForAction", "a", "c", nullptr, "d")},
		{"touchTap", R"({"event":"touchTap","action":"a","context":"c","payload":{"tapPos":[10,20],"hold":false}})",
		 keyCall("TouchTapForAction", "a", "c", {{"tapPos", {10, 20}}, {"hold", false}}, "")},
		{"raising dial operation, next event still handled", R"({"event":"dialRotate","context":"throw"})",
		 keyCall("DialRotateForAction", "", "throw", nullptr, "")},
	});
}

// A plugin written against the eight event operations alone: the other events reach
// the interface's empty operations, and the events after them are still handled.
TEST(ESDConnectionManagerDispatch, PluginWithOnlyTheEightOperationsIgnoresTheOtherEvents)
{
	struct EightOperations : ESDBasePlugin
	{
		void KeyDownForAction(const std::string&, const std::string&, const json&, const std::string&) override {}
		void KeyUpForAction(const std::string&, const std::string&, const json&, const std::string&) override {}
		void WillAppearForAction(const std::string&, const std::string&, const json&, const std::string&) override {}
		void WillDisappearForAction(const std::string&, const std::string&, const json&, const std::string&) override
		{
		}
		void DeviceDidConnect(const std::string&, const json&) override {}
		void DeviceDidDisconnect(const std::string&) override { disconnected.set_value(); }
		void SendToPlugin(const std::string&, const std::string&, const json&, const std::string&) override {}
		void DidReceiveGlobalSettings(const json&) override {}
		std::promise<void> disconnected;
	} plugin;
	std::future<void> sentinel = plugin.disconnected.get_future();
	ConnectedManager connected(&plugin);
	ASSERT_TRUE(connected.registered());
	for (const char* frame : {R"({"event":"applicationDidLaunch","payload":{"application":"vlc"}})",
	                          R"({"event":"applicationDidTerminate","payload":{"application":"vlc"}})",
	                          R"({"event":"systemDidWakeUp"})",
	                          R"({"event":"propertyInspectorDidAppear","action":"a","context":"c"})",
	                          R"({"event":"propertyInspectorDidDisappear","action":"a","context":"c"})",
	                          R"({"event":"dialRotate","action":"a","context":"c","payload":{"ticks":1}})",
	                          R"({"event":"dialDown","action":"a","context":"c"})",
	                          R"({"event":"dialUp","action":"a","context":"c"})",
	                          R"({"event":"touchTap","action":"a","context":"c"})",
	                          R"({"event":"didReceiveSettings","action":"a","context":"c","payload":{}})"})
		connected.host.sendText(frame);
	connected.host.sendText(kSentinelFrame);
	EXPECT_EQ(sentinel.wait_for(10s), std::future_status::ready);
}

TEST(ESDConnectionManagerDispatch, MissingOrIllTypedMembersTakeTheirFallbacks)
{
	expectRouting({
		{"only the event", R"({"event":"keyDown"})", keyCall("KeyDownForAction", "", "", nullptr, "")},
		{"payload array", R"({"event":"keyDown","payload":[{"state":1}]})", keyCall("KeyDownForAction", "", "", nullptr, "")},
		{"payload string", R"({"event":"keyDown","payload":"{}"})", keyCall("KeyDownForAction", "", "", nullptr, "")},
		{"strings of other types", R"({"event":"keyUp","action":5,"context":null,"device":{"id":"d"}})",
		 keyCall("KeyUpForAction", "", "", nullptr, "")},
		{"deviceInfo array", R"({"event":"deviceDidConnect","device":"d","deviceInfo":[1]})",
		 {{"op", "DeviceDidConnect"}, {"device", "d"}, {"deviceInfo", nullptr}}},
		{"settings payload missing", R"({"event":"didReceiveGlobalSettings"})",
		 {{"op", "DidReceiveGlobalSettings"}, {"payload", nullptr}}},
	});
}

TEST(ESDConnectionManagerDispatch, DropsMalformedAndUnknownFramesAndHandlesTheNextOne)
{
	expectRouting({
		{"event in other letter case", R"({"event":"KeyDown","context":"c"})", nullptr},
		{"unknown event", R"({"event":"titleParametersDidChange","context":"c"})", nullptr},
		{"event not a string", R"({"event":1})", nullptr},
		{"no event", R"({"context":"c"})", nullptr},
		{"not JSON", "keyDown", nullptr},
		{"empty text", "", nullptr},
		{"truncated", R"({"event":"keyDown")", nullptr},
		{"trailing content", R"({"event":"keyDown"} {"event":"keyUp"})", nullptr},
		{"comment", R"(/* c */ {"event":"keyDown"})", nullptr},
		{"array", R"([{"event":"keyDown"}])", nullptr},
		{"string", R"("keyDown")", nullptr},
		{"number", "42", nullptr},
		{"true", "true", nullptr},
		{"null", "null", nullptr},
		{"lone surrogate escape", R"({"event":"keyDown","context":"\ud800"})", nullptr},
		{"large text that is not JSON", std::string(ESDConnectionManager::kMaxIncomingMessageSize, '{'), nullptr},
		{"large envelope", R"({"event":"keyUp","context":")" + std::string(60 * 1024, 'c') + R"("})",
		 keyCall("KeyUpForAction", "", std::string(60 * 1024, 'c').c_str(), nullptr, "")},
	});
}

TEST(ESDConnectionManagerDispatch, AnOperationThatThrowsLeavesTheConnectionWorking)
{
	expectRouting({
		{"throws", R"({"event":"keyDown","context":"throw"})", keyCall("KeyDownForAction", "", "throw", nullptr, "")},
		{"after", R"({"event":"keyUp","context":"throw"})", keyCall("KeyUpForAction", "", "throw", nullptr, "")},
	});
}

TEST(ESDConnectionManagerDispatch, IgnoresBinaryFrames)
{
	RecordingPlugin plugin;
	ConnectedManager connected(&plugin);
	ASSERT_TRUE(connected.registered());
	connected.host.sendBinary(R"({"event":"keyDown","context":"c"})");
	connected.host.sendText(kSentinelFrame);
	EXPECT_EQ(plugin.waitForCalls(1), std::vector<json>{kSentinelCall});
}

TEST(ESDConnectionManagerDispatch, HandlerDropsTextThatIsNotUtf8AndMissingMessages)
{
	// The WebSocket library itself fails a connection whose text frame is not UTF-8, so
	// such text reaches the handler only through a direct call.
	RecordingPlugin plugin;
	ESDConnectionManager manager(1, "uuid", "register", "{}", &plugin);
	const auto textMessage = [](const std::string& text) {
		return std::make_shared<const WebsocketClient::Message>(WebsocketClient::Opcode::Text, text);
	};

	manager.OnMessage({}, nullptr);
	manager.OnMessage({}, textMessage("{\"event\":\"keyDown\",\"context\":\"\xff\xfe\"}"));
	manager.OnMessage({}, textMessage("{\"event\":\"keyDown\",\"context\":\"\xc3\"}"));
	manager.OnMessage({}, textMessage(R"({"event":"keyDown","context":"ok"})"));
	EXPECT_EQ(plugin.calls(), std::vector<json>{keyCall("KeyDownForAction", "", "ok", nullptr, "")});
}

TEST(ESDConnectionManagerDispatch, ManagerWithoutPluginRegistersAndDropsEvents)
{
	ConnectedManager connected(nullptr);
	ASSERT_TRUE(connected.registered());
	connected.host.sendText(R"({"event":"keyDown","context":"c"})");
	connected.host.sendText(R"({"event":"didReceiveGlobalSettings","payload":{}})");
	connected.manager.LogMessage("still running");
	EXPECT_TRUE(connected.host.waitForFrame(StreamDeckHost::hasEvent("logMessage"), 1).has_value());
	EXPECT_FALSE(connected.host.disconnected());
}

TEST(ESDConnectionManagerDispatch, ConstructorHandsItselfToThePlugin)
{
	RecordingPlugin plugin;
	EXPECT_EQ(plugin.GetConnectionManager(), nullptr);
	ESDConnectionManager manager(1, "uuid", "register", "{}", &plugin);
	EXPECT_EQ(plugin.GetConnectionManager(), &manager);
}
