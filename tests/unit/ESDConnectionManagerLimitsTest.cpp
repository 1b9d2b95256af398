#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <vector>

#include "ConnectedManager.h"
#include "HostileDocuments.h"
#include "PluginFrames.h"
#include "ResidentMemory.h"
#include "common/EPLJSONParser.h"
#include "host/ESDBasePlugin.h"

using nlohmann::json;
using HostileDocuments::deepArrays;
using HostileDocuments::emptyObjects;
using namespace std::chrono_literals;

namespace
{
constexpr std::size_t kMemoryBound = 64u << 20;

// Records the context of every key event and the device of every device event, in order.
class ContextRecorder : public ESDBasePlugin
{
public:
	void KeyDownForAction(const std::string&, const std::string& c, const json&, const std::string&) override { record(c); }
	void KeyUpForAction(const std::string&, const std::string& c, const json&, const std::string&) override { record(c); }
	void WillAppearForAction(const std::string&, const std::string& c, const json&, const std::string&) override
	{
		record(c);
	}
	void WillDisappearForAction(const std::string&, const std::string& c, const json&, const std::string&) override
	{
		record(c);
	}
	void SendToPlugin(const std::string&, const std::string& c, const json&, const std::string&) override { record(c); }
	void DeviceDidConnect(const std::string& d, const json&) override { record(d); }
	void DeviceDidDisconnect(const std::string& d) override { record(d); }
	void DidReceiveGlobalSettings(const json& p) override { record(p.value("settings", json()).value("tag", "")); }

	// Waits until `last` is recorded; returns everything recorded.
	std::vector<std::string> waitFor(const std::string& last)
	{
		std::unique_lock<std::mutex> lock(mMutex);
		mChanged.wait_for(lock, 30s, [&] { return !mRecorded.empty() && mRecorded.back() == last; });
		return mRecorded;
	}

private:
	void record(const std::string& what)
	{
		{
			std::lock_guard<std::mutex> lock(mMutex);
			mRecorded.push_back(what);
		}
		mChanged.notify_all();
	}

	std::mutex mMutex;
	std::condition_variable mChanged;
	std::vector<std::string> mRecorded;
};

std::string keyDown(const std::string& context, const std::string& payload = "{}")
{
	return R"({"event":"keyDown","action":"a","context":")" + context + R"(","payload":)" + payload + "}";
}

// An empty ping from the application (unmasked, as a server sends it) as it goes on the wire.
std::string pingFrame()
{
	return std::string("\x89\x00", 2);
}
}

TEST(ESDConnectionManagerLimits, DropsFramesNestedTooDeepAndHandlesTheNextOne)
{
	// Deep enough to overflow the stack of a sanitizer build when copied, and within the
	// frame size limit.
	const std::string deep = deepArrays(30000);
	const std::size_t envelopeLevels = 1;
	const std::string atLimit = deepArrays(EPLJSONParser::kMaxDepth - envelopeLevels);
	const std::string beyond = deepArrays(EPLJSONParser::kMaxDepth - envelopeLevels + 1);
	struct Case
	{
		const char* name;
		std::string frame;
		const char* recorded;  // nullptr: dropped
	};
	const Case cases[] = {
		{"payload", keyDown("deep payload", deep), nullptr},
		{"payload at the limit", keyDown("at the limit", atLimit), "at the limit"},
		{"payload one level beyond", keyDown("beyond", beyond), nullptr},
		{"deviceInfo", R"({"event":"deviceDidConnect","device":"deep info","deviceInfo":{"a":)" + deep + "}}", nullptr},
		{"settings", R"({"event":"didReceiveGlobalSettings","payload":{"settings":{"tag":"deep","v":)" + deep + "}}}",
		 nullptr},
		{"unknown member", R"({"event":"keyUp","context":"deep member","other":)" + deep + "}", nullptr},
		{"the next frame", keyDown("next"), "next"},
	};

	ContextRecorder plugin;
	ConnectedManager connected(&plugin);
	ASSERT_TRUE(connected.registered());
	std::vector<std::string> expected;
	for (const Case& c : cases)
	{
		connected.host.sendText(c.frame);
		if (c.recorded != nullptr)
			expected.push_back(c.recorded);
	}
	EXPECT_EQ(plugin.waitFor("next"), expected);
}

TEST(ESDConnectionManagerLimits, AFrameOverTheSizeLimitEndsTheConnectionAsTooBig)
{
	std::string largest = keyDown("largest");
	largest.insert(largest.size() - 1, ESDConnectionManager::kMaxIncomingMessageSize - largest.size(), ' ');
	struct Case
	{
		const char* name;
		std::string frame;
		// Whether the application gets to read the close frame: while it still writes a long
		// frame, the plugin's end of the connection may reach it first.
		bool closeFrameRead;
	};
	// The library refuses a frame by the length in its header, before it holds the frame,
	// so a frame just under the library's own default limit costs no more than one byte over.
	const Case cases[] = {
		{"one byte over", largest + " ", true},
		{"31 MB of empty objects", emptyObjects(31000000), false},
	};
	for (const Case& c : cases)
	{
		ContextRecorder plugin;
		ConnectedManager connected(&plugin);
		ASSERT_TRUE(connected.registered()) << c.name;
		connected.host.sendText(largest);
		EXPECT_EQ(plugin.waitFor("largest"), std::vector<std::string>{"largest"}) << c.name;

		connected.host.sendText(c.frame);
		ASSERT_TRUE(connected.host.waitForDisconnect()) << c.name;
		if (c.closeFrameRead)
		{
			EXPECT_EQ(connected.host.closeCode(), 1009) << c.name;
		}
		EXPECT_TRUE(connected.waitForRunToReturn()) << c.name;
	}
}

// An application that stops reading while 50 title keys get a 256 KiB title 20 times:
// only the newest title of each key waits, and it arrives once the application reads again.
TEST(ESDConnectionManagerLimits, TitlesForAKeySupersedeEachOtherWhileTheApplicationDoesNotRead)
{
	ConnectedManager connected(nullptr);
	ASSERT_TRUE(connected.registered());
	connected.host.pauseReading();

	const int keys = 50;
	// Fewer rounds under the sanitizers, which make masking the frames slow; as many still
	// add up to more than the kernel's socket buffers hold.
	const int rounds = ResidentMemory::distortedBySanitizers() ? 8 : 20;
	const std::size_t before = ResidentMemory::current();
	ResidentMemory::resetPeak();
	std::string title(256 * 1024, ' ');
	for (int round = 0; round < rounds; ++round)
	{
		title.replace(0, 2, std::to_string(10 + round));
		for (int key = 0; key < keys; ++key)
			connected.manager.SetTitle(title, "key-" + std::to_string(key), 0);
	}
	const std::size_t peak = ResidentMemory::peak();
	connected.manager.LogMessage("sentinel");

	connected.host.resumeReading();
	ASSERT_TRUE(connected.host.waitForFrame(
	    [](const std::string& frame) { return PluginFrames::loggedText(frame) == "sentinel"; }, 0, 60s));

	std::map<std::string, std::string> newest;
	int titleFrames = 0;
	for (const std::string& frame : connected.host.frames())
	{
		const json message = json::parse(frame);
		if (message.value("event", "") != "setTitle")
			continue;
		++titleFrames;
		newest[message["context"]] = message["payload"]["title"].get<std::string>().substr(0, 2);
	}
	ASSERT_EQ(newest.size(), static_cast<std::size_t>(keys));
	for (const auto& [context, prefix] : newest)
		EXPECT_EQ(prefix, std::to_string(10 + rounds - 1)) << context;
	EXPECT_LT(titleFrames, keys * rounds);

	if (const char* reason = ResidentMemory::notMeasured())
		GTEST_SKIP() << reason;
	EXPECT_LT(peak - before, kMemoryBound);
}

// A dial's strip is a display like a title: while the application reads nothing, only the
// newest feedback of each dial waits, whole, and arrives once it reads again.
TEST(ESDConnectionManagerLimits, StripFeedbackForADialSupersedesWhileTheApplicationDoesNotRead)
{
	ConnectedManager connected(nullptr);
	ASSERT_TRUE(connected.registered());
	connected.host.pauseReading();

	const int dials = 4;
	// 20 MiB in all, under the sanitizers too: fewer would fit in the kernel's socket
	// buffers, which then take every frame as fast as the event loop writes them.
	const int rounds = 20;
	std::string value(256 * 1024, ' ');
	for (int round = 0; round < rounds; ++round)
	{
		value.replace(0, 2, std::to_string(10 + round));
		for (int dial = 0; dial < dials; ++dial)
			connected.manager.SetFeedback({{"title", "Volume"}, {"value", value}}, "dial-" + std::to_string(dial));
	}
	connected.manager.LogMessage("sentinel");

	connected.host.resumeReading();
	ASSERT_TRUE(connected.host.waitForFrame(
	    [](const std::string& frame) { return PluginFrames::loggedText(frame) == "sentinel"; }, 0, 60s));

	std::map<std::string, json> newest;
	int feedbackFrames = 0;
	for (const std::string& frame : connected.host.frames())
	{
		const json message = json::parse(frame);
		if (message.value("event", "") != "setFeedback")
			continue;
		++feedbackFrames;
		newest[message["context"]] = message["payload"];
	}
	ASSERT_EQ(newest.size(), static_cast<std::size_t>(dials));
	for (const auto& [context, payload] : newest)
	{
		EXPECT_EQ(payload.value("title", ""), "Volume") << context;
		EXPECT_EQ(payload.value("value", "").substr(0, 2), std::to_string(10 + rounds - 1)) << context;
	}
	EXPECT_LT(feedbackFrames, dials * rounds);
}

// Pings that pile up while the application reads nothing get one pong, for the newest.
TEST(ESDConnectionManagerLimits, PingsFromAnApplicationThatDoesNotReadLeaveOnePongWaiting)
{
	ContextRecorder plugin;
	ConnectedManager connected(&plugin);
	ASSERT_TRUE(connected.registered());
	connected.host.pauseReading();

	const std::size_t pings = ResidentMemory::distortedBySanitizers() ? 200000 : 2000000;
	std::string frames;
	frames.reserve(pings * 2);
	for (std::size_t i = 0; i < pings; ++i)
		frames += pingFrame();
	const std::size_t before = ResidentMemory::current();
	ResidentMemory::resetPeak();
	connected.host.sendRaw(frames);
	frames = {};
	connected.host.sendText(keyDown("after the pings"));
	ASSERT_EQ(plugin.waitFor("after the pings"), std::vector<std::string>{"after the pings"});
	const std::size_t peak = ResidentMemory::peak();

	connected.host.resumeReading();
	connected.manager.LogMessage("still connected");
	EXPECT_TRUE(connected.host.waitForFrame(
	    [](const std::string& frame) { return PluginFrames::loggedText(frame) == "still connected"; }, 0, 60s));

	if (const char* reason = ResidentMemory::notMeasured())
		GTEST_SKIP() << reason;
	EXPECT_LT(peak - before, kMemoryBound);
}
