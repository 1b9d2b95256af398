#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "FakeVlcServer.h"
#include "InProcessPlugin.h"
#include "PluginFrames.h"

using nlohmann::json;
using namespace PluginFrames;
using namespace std::chrono_literals;
using Mode = FakeVlcServer::Mode;

namespace
{
const char* const kDevice = "DEVICE-1";

// One key of every action, each named after its action, so that context order is
// action order.
const char* const kEveryAction[] = {kNext, kPause, kPlay, kPlayPause, kPrevious, kTitle, kVolumeDown, kVolumeUp};

// Ticks come only from the test's own tick() calls.
class PluginHealthTest : public ::testing::Test, protected InProcessPlugin
{
protected:
	PluginHealthTest() : InProcessPlugin(std::nullopt) {}
	void SetUp() override { ASSERT_TRUE(connected.registered()); }

	void appearEverywhere()
	{
		for (const char* action : kEveryAction)
			deck.appear(action, action);
	}

	// Fails status requests until polling pauses.
	void pausePolling()
	{
		vlc.setMode(Mode::CloseAtOnce);
		for (int poll = 0; poll < 5; ++poll)
			tick();
		const std::size_t connections = vlc.connectionCount();
		ASSERT_EQ(tick(), std::vector<std::string>{}) << "polling did not pause";
		ASSERT_EQ(vlc.connectionCount(), connections);
	}

	void sendEvent(const std::string& inEvent, const json& inPayload)
	{
		connected.host.sendText(json{{"event", inEvent}, {"payload", inPayload}}.dump());
	}

	// The host's frames from inFrom on that go to a property inspector.
	std::vector<std::string> inspectorFramesSince(std::size_t inFrom)
	{
		EXPECT_TRUE(deck.settle());
		std::vector<std::string> result;
		const std::vector<std::string> frames = connected.host.frames();
		for (std::size_t i = inFrom; i < frames.size(); ++i)
			if (json::parse(frames[i]).value("event", "") == "sendToPropertyInspector")
				result.push_back(frames[i]);
		return result;
	}

	std::vector<std::string> offlineLook() const
	{
		std::vector<std::string> frames;
		for (const char* action : kEveryAction)
		{
			frames.push_back(setImage(action, offline.forAction(action)));
			if (action == std::string(kPlay) || action == std::string(kPlayPause))
				frames.push_back(setState(action, 0));
			if (action == std::string(kTitle))
				frames.push_back(setTitle(action, ""));
		}
		return frames;
	}

	static std::vector<std::string> firstFrames(const std::vector<std::string>& inFrames, std::size_t inCount)
	{
		return {inFrames.begin(), inFrames.begin() + static_cast<std::ptrdiff_t>(std::min(inCount, inFrames.size()))};
	}
};
}

TEST_F(PluginHealthTest, KeysThatAppearTogetherMakeOneStatusRequest)
{
	for (const Mode mode : {Mode::Status, Mode::CloseAtOnce})
	{
		vlc.setMode(mode);
		// A deck page full of keys, before any password is known: each asks for the settings,
		// and the application answers each.
		deck.sendSettingsPayload({{"settings", json::object()}});
		ASSERT_TRUE(deck.settle());
		std::vector<std::string> appearing;
		std::vector<std::string> answers;
		for (const char* action : kEveryAction)
		{
			appearing.push_back(keyEvent("willAppear", action, std::string(action) + "-again", kDevice));
			answers.push_back(globalSettings("127.0.0.1", vlc.portText(), kPassword));
		}
		connected.host.sendTextsTogether(appearing);
		ASSERT_TRUE(deck.settle());
		int asked = 0;
		for (const std::string& frame : connected.host.frames())
			asked += frame == getGlobalSettings(kPluginUUID, kDevice) ? 1 : 0;
		ASSERT_GE(asked, 8);

		const std::size_t connections = vlc.connectionCount();
		connected.host.sendTextsTogether(answers);
		ASSERT_TRUE(deck.settle());
		EXPECT_EQ(vlc.connectionCount(), connections + 1) << (mode == Mode::Status ? "VLC answers" : "VLC is away");

		// Settings that the settings page saves make a request of their own, unchanged or not.
		connectVlc();
		ASSERT_TRUE(deck.settle());
		EXPECT_EQ(vlc.connectionCount(), connections + 2);
		for (const char* action : kEveryAction)
			deck.disappear(action, std::string(action) + "-again");
	}
}

TEST_F(PluginHealthTest, EveryKeyTakesItsOfflineLookAfterTwoFailedPollsAndItsOwnAtTheFirstSuccess)
{
	appearEverywhere();
	connectVlc();
	ASSERT_TRUE(deck.settle());
	const std::vector<std::string> look = offlineLook();

	// One failed poll while VLC plays on shows nothing on the keys.
	vlc.setMode(Mode::CloseAtOnce);
	std::vector<std::string> frames = tick();
	ASSERT_FALSE(frames.empty());
	EXPECT_EQ(json::parse(frames[0]).value("event", ""), "logMessage") << frames[0];

	// The second does: dimmed images, play keys at state 0, no stale title.
	frames = tick();
	EXPECT_EQ(firstFrames(frames, look.size()), look);
	// A third adds nothing to the look.
	frames = tick();
	ASSERT_FALSE(frames.empty());
	EXPECT_EQ(json::parse(frames[0]).value("event", ""), "logMessage") << frames[0];

	// VLC answers again: every key gets the manifest's image back, then VLC's state.
	vlc.setMode(Mode::Status);
	std::vector<std::string> expected;
	for (const char* action : kEveryAction)
		expected.push_back(setImage(action, ""));
	for (const char* action : {kPlay, kPlayPause})
		expected.push_back(setState(action, 1));
	expected.push_back(setTitle(kTitle, "Sample Title"));
	for (const char* action : kEveryAction)
		expected.push_back(stateMessage(action, kConnected));
	EXPECT_EQ(tick(), expected);
	// Once back, the images are left alone.
	EXPECT_EQ(firstFrames(tick(), 1), std::vector<std::string>{setState(kPlay, 1)});
}

TEST_F(PluginHealthTest, AKeyThatAppearsWhileVlcIsAwayShowsItAtOnce)
{
	deck.appear(kNext, "n");
	connectVlc();
	ASSERT_TRUE(deck.settle());
	vlc.setMode(Mode::Unauthorized);
	tick();

	std::size_t from = deck.mark();
	deck.appear(kTitle, "t");
	deck.appear(kPlayPause, "p");
	EXPECT_EQ(deck.framesSince(from),
	          (std::vector<std::string>{logLine("will appear for action: com.brisko.vlc.title"),
	                                    setImage("t", offline.forAction(kTitle)), setTitle("t", ""),
	                                    logLine("will appear for action: com.brisko.vlc.playpause"),
	                                    setImage("p", offline.forAction(kPlayPause)), setState("p", 0)}));

	// A key dimmed while out of sight gets its own image back when it appears again online.
	deck.disappear(kTitle, "t");
	ASSERT_TRUE(deck.settle());
	vlc.setMode(Mode::Status);
	tick();
	from = deck.mark();
	deck.appear(kTitle, "t");
	EXPECT_EQ(deck.framesSince(from), (std::vector<std::string>{logLine("will appear for action: com.brisko.vlc.title"),
	                                                         setImage("t", "")}));
	// Keys that were never dimmed appear as they are.
	from = deck.mark();
	deck.appear(kVolumeUp, "v");
	EXPECT_EQ(deck.framesSince(from),
	          std::vector<std::string>{logLine("will appear for action: com.brisko.vlc.volumeup")});
}

TEST_F(PluginHealthTest, VlcStartingOrTheComputerWakingAsksAtOnceAndResumesPolling)
{
	struct Case
	{
		const char* event;
		json payload;
		const char* logged;
	};
	const Case cases[] = {
		{"applicationDidLaunch", {{"application", "vlc"}}, "VLC started"},
		{"systemDidWakeUp", json::object(), "system woke up"},
	};
	deck.appear(kPlay, "p");
	connectVlc();
	ASSERT_TRUE(deck.settle());
	for (const Case& c : cases)
	{
		pausePolling();
		vlc.setMode(Mode::Status);
		const std::size_t from = deck.mark();
		const std::size_t requests = vlcMark();
		sendEvent(c.event, c.payload);
		EXPECT_EQ(deck.framesSince(from),
		          (std::vector<std::string>{logLine(c.logged), setImage("p", ""), setState("p", 1),
		                                    stateMessage("p", kConnected)}))
		    << c.event;
		EXPECT_EQ(vlcTargetsSince(requests), std::vector<std::string>{"/requests/status.json"}) << c.event;
		// The 3-second poll goes on.
		EXPECT_EQ(tick(), (std::vector<std::string>{setState("p", 1), stateMessage("p", kConnected)})) << c.event;
	}
}

TEST_F(PluginHealthTest, VlcEndingShowsTheOfflineLookAtOnce)
{
	appearEverywhere();
	connectVlc();
	ASSERT_TRUE(deck.settle());
	const std::size_t from = deck.mark();
	const std::size_t connections = vlc.connectionCount();
	sendEvent("applicationDidTerminate", {{"application", "vlc"}});
	std::vector<std::string> expected{logLine("VLC ended")};
	const std::vector<std::string> look = offlineLook();
	expected.insert(expected.end(), look.begin(), look.end());
	EXPECT_EQ(deck.framesSince(from), expected);
	EXPECT_EQ(vlc.connectionCount(), connections);
}

// The state message goes to every visible key with every answer; the diagnosis goes to the
// open inspectors alone, and only when it changes.
TEST_F(PluginHealthTest, ThePropertyInspectorLearnsWhyBesideTheUnchangedStateMessage)
{
	deck.appear(kNext, "n");
	deck.appear(kPlay, "p");
	connectVlc();
	ASSERT_TRUE(deck.settle());
	const std::string port = vlc.portText();
	const auto inspector = [&](const char* inEvent, const char* inContext) {
		connected.host.sendText(json{{"event", inEvent}, {"action", kNext}, {"context", inContext},
		                             {"device", kDevice}}.dump());
	};

	// An inspector that opens gets both at once.
	std::size_t from = connected.host.frames().size();
	inspector("propertyInspectorDidAppear", "n");
	EXPECT_EQ(inspectorFramesSince(from), (std::vector<std::string>{stateMessage("n", kConnected),
	                                                              diagnosisMessage("n", "ok", "127.0.0.1", port, kFakeVlcVersion)}));

	// Unchanged: the state messages alone.
	from = connected.host.frames().size();
	tick();
	EXPECT_EQ(inspectorFramesSince(from),
	          (std::vector<std::string>{stateMessage("n", kConnected), stateMessage("p", kConnected)}));

	// Changed: the open inspector learns why.
	vlc.setMode(Mode::Unauthorized);
	from = connected.host.frames().size();
	deck.press(kVolumeUp, "n");
	const std::string refusedText = "Authentication to VLC Server failed.";
	EXPECT_EQ(inspectorFramesSince(from),
	          (std::vector<std::string>{stateMessage("n", refusedText), stateMessage("p", refusedText),
	                                    diagnosisMessage("n", "passwordRefused", "127.0.0.1", port)}));

	// Closed, it gets no diagnosis: the poll comes once the plugin has handled the closing.
	inspector("propertyInspectorDidDisappear", "n");
	ASSERT_TRUE(deck.settle());
	vlc.setMode(Mode::Status);
	from = connected.host.frames().size();
	tick();
	EXPECT_EQ(inspectorFramesSince(from),
	          (std::vector<std::string>{stateMessage("n", kConnected), stateMessage("p", kConnected)}));
}

// A VLC whose web interface is not VLC 3's answers, and its keys work as far as they can: the
// open inspector learns which versions it is, and learns again when VLC 3 takes its place.
TEST_F(PluginHealthTest, AVlcOfAnotherWebInterfaceIsDiagnosedOnTheOpenSettingsPage)
{
	json other = FakeVlcServer::sampleStatus();
	other["apiversion"] = 4;
	other["version"] = "4.0.0-dev Otto Chriek";
	vlc.setStatusDocument(other);
	deck.appear(kNext, "n");
	connectVlc();
	ASSERT_TRUE(deck.settle());
	std::size_t from = connected.host.frames().size();
	connected.host.sendText(json{{"event", "propertyInspectorDidAppear"}, {"action", kNext}, {"context", "n"},
	                             {"device", kDevice}}.dump());
	const char* const event = "com.brisko.vlc.rpc.diagnosis";
	const json otherVersion = {{"action", event},
	                           {"context", "n"},
	                           {"event", "sendToPropertyInspector"},
	                           {"payload",
	                            {{"case", "otherVersion"}, {"event", event}, {"host", "127.0.0.1"},
	                             {"port", vlc.portText()}, {"apiversion", 4}, {"version", "4.0.0-dev Otto Chriek"}}}};
	EXPECT_EQ(inspectorFramesSince(from), (std::vector<std::string>{stateMessage("n", kConnected), otherVersion.dump()}));

	vlc.setStatusDocument(FakeVlcServer::sampleStatus());
	from = connected.host.frames().size();
	tick();
	EXPECT_EQ(inspectorFramesSince(from),
	          (std::vector<std::string>{stateMessage("n", kConnected),
	                                    diagnosisMessage("n", "ok", "127.0.0.1", vlc.portText(), kFakeVlcVersion)}));
}

TEST(PluginHealthTimer, APausedPollProbesAtItsOwnPaceAndComesBackAtTheFirstAnswer)
{
	// Ticks every 10 ms; while paused, a probe 50 ms after the last failure.
	InProcessPlugin harness(10, 50);
	ASSERT_TRUE(harness.connected.registered());
	harness.vlc.setMode(Mode::CloseAtOnce);
	harness.deck.appear(kPlay, "p");
	harness.connectVlc();
	ASSERT_TRUE(harness.deck.settle());

	// The first five failures come at the poll's pace, then the probes: about one per
	// 60 ms, where the poll would make some forty in the same time.
	const auto deadline = std::chrono::steady_clock::now() + 10s;
	while (harness.vlc.connectionCount() < 6 && std::chrono::steady_clock::now() < deadline)
		std::this_thread::sleep_for(5ms);
	const std::size_t before = harness.vlc.connectionCount();
	std::this_thread::sleep_for(500ms);
	const std::size_t probes = harness.vlc.connectionCount() - before;
	EXPECT_GE(probes, 3u);
	EXPECT_LE(probes, 15u);

	// VLC answers: the keys show it, and the poll is back at its own pace.
	const std::size_t from = harness.deck.mark();
	harness.vlc.setMode(Mode::Status);
	EXPECT_TRUE(harness.deck.waitFor(setState("p", 1), from, 5s));
	const std::size_t requests = harness.vlcMark();
	EXPECT_TRUE(harness.vlc.waitForRequests(requests + 20, 5s));
	ASSERT_TRUE(harness.deck.settle());
}
