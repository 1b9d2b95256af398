#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FakeVlcServer.h"
#include "plugin/deck/KeyActions.h"

using nlohmann::json;
using namespace std::chrono_literals;

// The display logic of the keys beyond the basic ones, on a clock of the test's own.
namespace
{
const char* const kTimeAction = "com.brisko.vlc.time";
const KeyActions::TimePoint kClockStart{std::chrono::hours(1)};

VlcStatus statusWith(const json& inChanges)
{
	json document = FakeVlcServer::sampleStatus();
	document.merge_patch(inChanges);
	return VlcStatus(document);
}

class KeyActionsTest : public ::testing::Test
{
protected:
	// The titles handed out since the last call.
	std::vector<std::string> titles()
	{
		std::vector<std::string> texts;
		for (const KeyCommand& command : commands)
			texts.push_back(command.context + " " + command.text);
		commands.clear();
		return texts;
	}

	KeyActions keys;
	std::vector<KeyCommand> commands;
	KeyActions::Sink sink = [this](const KeyCommand& inCommand) { commands.push_back(inCommand); };
};
}

TEST_F(KeyActionsTest, ATimeKeyCountsOnEverySecondWhilePlaying)
{
	keys.appear(kTimeAction, "elapsed", json::object(), sink, kClockStart);
	keys.appear(kTimeAction, "left", {{"show", "remaining"}}, sink, kClockStart);
	keys.appear(kTimeAction, "total", {{"show", "total"}}, sink, kClockStart);
	EXPECT_EQ(titles(), std::vector<std::string>{}) << "no status yet";

	keys.show(statusWith({{"time", 7}, {"length", 20}}), kClockStart, sink);
	EXPECT_EQ(titles(), (std::vector<std::string>{"elapsed 0:07", "left -0:13", "total 0:20"}));
	struct Step
	{
		KeyActions::TimePoint::duration after;
		std::vector<std::string> titles;
	};
	const Step steps[] = {
		{400ms, {}},
		{1s, {"elapsed 0:08", "left -0:12"}},
		{1900ms, {}},
		{2s, {"elapsed 0:09", "left -0:11"}},
		{20s, {"elapsed 0:17", "left -0:03"}},  // counted on for 10 s at most after a poll
	};
	for (const Step& step : steps)
	{
		keys.tick(kClockStart + step.after, sink);
		EXPECT_EQ(titles(), step.titles) << std::chrono::duration<double>(step.after).count();
	}
}

TEST_F(KeyActionsTest, ATimeKeyStandsStillWhilePausedAndShowsNoLengthForALiveStream)
{
	keys.appear(kTimeAction, "elapsed", json::object(), sink, kClockStart);
	keys.appear(kTimeAction, "total", {{"show", "total"}}, sink, kClockStart);
	keys.show(statusWith({{"state", "paused"}, {"time", 75}, {"length", 4000}}), kClockStart, sink);
	EXPECT_EQ(titles(), (std::vector<std::string>{"elapsed 1:15", "total 1:06:40"}));
	keys.tick(kClockStart + 5s, sink);
	EXPECT_EQ(titles(), std::vector<std::string>{});

	keys.show(statusWith({{"time", 3}, {"length", -1}, {"rate", 2}}), kClockStart + 6s, sink);
	EXPECT_EQ(titles(), (std::vector<std::string>{"elapsed 0:03", "total --:--"}));
	keys.tick(kClockStart + 7s, sink);
	EXPECT_EQ(titles(), std::vector<std::string>{"elapsed 0:05"}) << "counted at the rate";
}

TEST_F(KeyActionsTest, AKeyThatAppearsAgainIsShownAgain)
{
	keys.show(statusWith(json::object()), kClockStart, sink);
	keys.appear("com.brisko.vlc.speed", "speed", json::object(), sink, kClockStart);
	keys.show(statusWith(json::object()), kClockStart, sink);
	EXPECT_EQ(titles(), std::vector<std::string>{"speed 1\xC3\x97"});
	keys.disappear("speed");
	keys.show(statusWith({{"rate", 2}}), kClockStart, sink);
	EXPECT_EQ(titles(), std::vector<std::string>{});
	keys.appear("com.brisko.vlc.speed", "speed", json::object(), sink, kClockStart);
	EXPECT_EQ(titles(), std::vector<std::string>{"speed 2\xC3\x97"});
}

TEST_F(KeyActionsTest, OnlyItsOwnActionsAreKept)
{
	EXPECT_FALSE(KeyActions::handles("com.brisko.vlc.play"));
	EXPECT_FALSE(KeyActions::handles("com.brisko.vlc.title"));
	EXPECT_TRUE(KeyActions::handles("com.brisko.vlc.hotkey"));
	keys.appear("com.brisko.vlc.play", "play", json::object(), sink, kClockStart);
	keys.show(statusWith(json::object()), kClockStart, sink);
	EXPECT_EQ(commands.size(), 0u);
	EXPECT_FALSE(keys.press("com.brisko.vlc.play", "play", json::object(), sink, kClockStart));
	// A press that names another action than the key's own is not taken.
	keys.appear("com.brisko.vlc.stop", "stop", json::object(), sink, kClockStart);
	EXPECT_FALSE(keys.press("com.brisko.vlc.loop", "stop", json::object(), sink, kClockStart));
	EXPECT_TRUE(keys.press("com.brisko.vlc.stop", "stop", json::object(), sink, kClockStart));
}

// VLC 3 reports whole seconds: a poll at 9.6 s of play says 9. The key goes on from where it
// counted instead of showing 9 for a second time.
TEST_F(KeyActionsTest, APollWithinTheCountedSecondLeavesTheCount)
{
	keys.appear(kTimeAction, "time", json::object(), sink, kClockStart);
	keys.show(statusWith({{"time", 7}}), kClockStart, sink);
	keys.tick(kClockStart + 2600ms, sink);
	EXPECT_EQ(titles(), (std::vector<std::string>{"time 0:07", "time 0:09"}));
	keys.show(statusWith({{"time", 9}}), kClockStart + 2600ms, sink);
	keys.tick(kClockStart + 3s, sink);
	EXPECT_EQ(titles(), std::vector<std::string>{"time 0:10"});
	// A poll outside the counted second (a seek elsewhere, another item) sets the clock.
	keys.show(statusWith({{"time", 15}}), kClockStart + 3s, sink);
	EXPECT_EQ(titles(), std::vector<std::string>{"time 0:15"});
	keys.show(statusWith({{"time", 15}, {"currentplid", 9}}), kClockStart + 3900ms, sink);
	EXPECT_EQ(titles(), std::vector<std::string>{});
	keys.tick(kClockStart + 4500ms, sink);
	EXPECT_EQ(titles(), std::vector<std::string>{}) << "0:15 still, so nothing is sent";
	keys.tick(kClockStart + 4900ms, sink);
	EXPECT_EQ(titles(), std::vector<std::string>{"time 0:16"});
}

// Presses in quick succession: the second keyDown may leave the application before the
// settings that the first stored reach it, and carries the mode before.
TEST_F(KeyActionsTest, QuickTimePressesMoveOnFromTheModeThePluginStored)
{
	keys.appear(kTimeAction, "time", {{"show", "elapsed"}}, sink, kClockStart);
	keys.show(statusWith({{"state", "paused"}}), kClockStart, sink);
	commands.clear();
	const json carried = {{"settings", {{"show", "elapsed"}}}};
	ASSERT_TRUE(keys.press(kTimeAction, "time", carried, sink, kClockStart));
	ASSERT_TRUE(keys.press(kTimeAction, "time", carried, sink, kClockStart));
	ASSERT_EQ(commands.size(), 4u);
	EXPECT_EQ(commands[0].settings, json({{"show", "remaining"}}));
	EXPECT_EQ(commands[2].settings, json({{"show", "total"}}));
	EXPECT_EQ(commands[3].text, "0:20");
	// Once the application carries the stored mode, its settings count again.
	commands.clear();
	ASSERT_TRUE(keys.press(kTimeAction, "time", {{"settings", {{"show", "total"}}}}, sink, kClockStart));
	ASSERT_TRUE(keys.press(kTimeAction, "time", {{"settings", {{"show", "remaining"}}}}, sink, kClockStart));
	ASSERT_EQ(commands.size(), 4u);
	EXPECT_EQ(commands[0].settings, json({{"show", "elapsed"}}));
	// A press that carries another mode than the one stored is still behind: the stored one
	// counts (the settings page's changes come as didReceiveSettings, which it takes as they are).
	EXPECT_EQ(commands[2].settings, json({{"show", "remaining"}}));
	keys.changeSettings("time", {{"show", "total"}}, sink, kClockStart);
	commands.clear();
	ASSERT_TRUE(keys.press(kTimeAction, "time", {{"settings", {{"show", "total"}}}}, sink, kClockStart));
	EXPECT_EQ(commands[0].settings, json({{"show", "elapsed"}}));
}
