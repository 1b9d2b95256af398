/*
 * Drives HeldKeys through key down, key up and the passing of time, and compares the presses that
 * each call returns. Time moves only by the offsets handed in, so nothing sleeps and the limits
 * can be tested to the millisecond. A down either presses at once or starts a hold; `due` then
 * returns what the elapsed time has brought, and `up` ends the hold, with a press of its own in
 * some cases. The expected times rest on a hold of 500 ms and a repeat of 200 ms.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "plugin/controls/Controls.h"
#include "plugin/deck/HeldKeys.h"

using nlohmann::json;
using namespace std::chrono_literals;

// The keys that act when held, on a clock of the test's: what goes as a press, when.
namespace
{
using Time = HeldKeys::TimePoint;
const Time kStart{std::chrono::hours(1)};

// A press as the test writes it: "action x times" with the settings it carries.
struct Seen
{
	std::string action;
	int times;
	json settings;
	bool held;
	bool operator==(const Seen& inOther) const
	{
		return action == inOther.action && times == inOther.times && settings == inOther.settings &&
		       held == inOther.held;
	}
};

// GoogleTest finds this operator through the argument's type and prints a failed comparison with
// it, instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& ioStream, const Seen& inSeen)
{
	return ioStream << inSeen.action << " x" << inSeen.times << " " << inSeen.settings << (inSeen.held ? " held" : "");
}

// Checks the context here, once for all tests, so Seen need not carry it. A payload without
// settings gives null, which differs from the empty object that the tests expect.
std::vector<Seen> seen(const std::vector<HeldKeys::Press>& inPresses)
{
	std::vector<Seen> presses;
	for (const HeldKeys::Press& press : inPresses)
	{
		EXPECT_EQ(press.context, "key");
		presses.push_back({press.action, press.times, press.payload.value("settings", json()), press.held});
	}
	return presses;
}

json payloadWith(const json& inSettings)
{
	return {{"settings", inSettings}, {"coordinates", {{"column", 1}, {"row", 0}}}};
}

// GoogleTest builds a new fixture for each test, so `keys` starts out following nothing; within a
// test, it carries over from one step to the next.
class HeldKeysTest : public testing::Test
{
protected:
	std::vector<Seen> down(const char* inAction, const json& inSettings, std::chrono::milliseconds inAt = 0ms)
	{
		return seen(keys.down(inAction, "key", payloadWith(inSettings), kStart + inAt));
	}
	std::vector<Seen> up(std::chrono::milliseconds inAt) { return seen(keys.up("key", kStart + inAt)); }
	std::vector<Seen> due(std::chrono::milliseconds inAt) { return seen(keys.due(kStart + inAt)); }

	HeldKeys keys;
};

const json kHeldNext = {{"held", {{"action", ControlIds::kNext}, {"settings", {{"pressMode", "play"}}}}}};
}

TEST_F(HeldKeysTest, AKeyWithoutAHoldPressesOnItsWayDownAndIsNotFollowed)
{
	const std::vector<json> plain = {
		json::object(),
		{{"repeat", true}},  // the stop key does not repeat
		{{"held", {{"action", ControlIds::kTitle}}}},          // a key whose press does nothing
		{{"held", {{"action", ControlIds::kVolumeDial}}}},     // a dial
		{{"held", {{"action", "com.brisko.vlc.Next"}}}},      // no action
		{{"held", {{"action", 5}}}},
		{{"held", "com.brisko.vlc.next"}},
	};
	for (const json& settings : plain)
	{
		// One HeldKeys serves all the rows, so a hold left behind by one of them would show up in
		// the checks of the next.
		EXPECT_EQ(down(ControlIds::kStop, settings), (std::vector<Seen>{{ControlIds::kStop, 1, settings, false}}))
		    << settings;
		EXPECT_FALSE(keys.holding()) << settings;
		EXPECT_EQ(due(2s), std::vector<Seen>{}) << settings;
		EXPECT_EQ(up(3s), std::vector<Seen>{}) << settings;
	}
}

TEST_F(HeldKeysTest, AShortPressRunsTheKeysOwnPressWhenReleasedAndAHoldItsHeldActionOnce)
{
	EXPECT_EQ(down(ControlIds::kStop, kHeldNext), std::vector<Seen>{});
	EXPECT_TRUE(keys.holding());
	EXPECT_EQ(due(499ms), std::vector<Seen>{});
	// The release is judged by its own time, 300 ms after the down, and so counts as a short
	// press.
	EXPECT_EQ(up(300ms), (std::vector<Seen>{{ControlIds::kStop, 1, kHeldNext, false}})) << "its own settings";
	EXPECT_FALSE(keys.holding());

	EXPECT_EQ(down(ControlIds::kStop, kHeldNext, 1s), std::vector<Seen>{});
	EXPECT_EQ(due(1499ms), std::vector<Seen>{});
	// Down at 1000 ms plus a hold of 500 ms: the limit itself already counts as held.
	EXPECT_EQ(due(1500ms), (std::vector<Seen>{{ControlIds::kNext, 1, {{"pressMode", "play"}}, true}}))
	    << "the held action's own settings";
	// The hold is over once its action has run, so the release at 4 s must not add the key's own
	// press.
	EXPECT_FALSE(keys.holding());
	EXPECT_EQ(due(3s), std::vector<Seen>{});
	EXPECT_EQ(up(4s), std::vector<Seen>{});
}

TEST_F(HeldKeysTest, AReleaseAfterTheHoldTimeThatTheClockHasNotSeenYetRunsTheHold)
{
	down(ControlIds::kStop, {{"held", {{"action", ControlIds::kNext}}}});
	// No `due` came between 500 and 520 ms, so `up` has to return the held press itself. A held
	// action without settings gets an empty object.
	EXPECT_EQ(up(520ms), (std::vector<Seen>{{ControlIds::kNext, 1, json::object(), true}}));
}

TEST_F(HeldKeysTest, AKeyThatActsOnlyWhenHeldDoesNothingForABrush)
{
	// Unlike the stop key, this one has no press to give back on a release at 400 ms, even with a
	// held action in its settings.
	EXPECT_EQ(down(ControlIds::kClearPlaylist, kHeldNext), std::vector<Seen>{});
	EXPECT_EQ(up(400ms), std::vector<Seen>{});
	EXPECT_EQ(down(ControlIds::kClearPlaylist, json::object(), 1s), std::vector<Seen>{});
	EXPECT_EQ(due(1500ms), (std::vector<Seen>{{ControlIds::kClearPlaylist, 1, json::object(), true}}))
	    << "its own press, whatever held action its settings name";
	EXPECT_EQ(up(2s), std::vector<Seen>{});
}

TEST_F(HeldKeysTest, ARepeatingKeyPressesAtOnceThenEveryRepeatTimeOnceHeldTheMissedOnesTogether)
{
	const json repeat = {{"repeat", true}, {"seconds", 5}};
	EXPECT_EQ(down(ControlIds::kSeekForward, repeat), (std::vector<Seen>{{ControlIds::kSeekForward, 1, repeat, false}}));
	EXPECT_EQ(due(499ms), std::vector<Seen>{});
	EXPECT_EQ(due(500ms), (std::vector<Seen>{{ControlIds::kSeekForward, 1, repeat, true}}));
	EXPECT_EQ(due(650ms), std::vector<Seen>{});
	// The second repeat is 200 ms after the first at 500 ms; the call at 650 ms in between does
	// not move it.
	EXPECT_EQ(due(700ms), (std::vector<Seen>{{ControlIds::kSeekForward, 1, repeat, true}}));
	EXPECT_EQ(due(1300ms), (std::vector<Seen>{{ControlIds::kSeekForward, 3, repeat, true}})) << "0.9, 1.1 and 1.3 s";
	EXPECT_EQ(up(1350ms), std::vector<Seen>{}) << "no press of its own on the way up";
	EXPECT_EQ(due(2s), std::vector<Seen>{});
	EXPECT_FALSE(keys.holding());
}

TEST_F(HeldKeysTest, OnlyTheRowsThatRepeatRepeatAndAHeldActionTakesThePlaceOfRepeating)
{
	for (const char* action : {ControlIds::kVolumeUp, ControlIds::kVolumeDown, ControlIds::kSeekBack})
	{
		EXPECT_EQ(down(action, {{"repeat", true}}).size(), 1u) << action;
		EXPECT_EQ(due(500ms).size(), 1u) << action;
		// Ends the repeating before the next action starts again at 0 ms on the same key.
		up(600ms);
	}
	EXPECT_EQ(down(ControlIds::kVolumeUp, {{"repeat", false}}).size(), 1u);
	EXPECT_EQ(due(2s), std::vector<Seen>{});
	up(2s);

	const json both = {{"repeat", true}, {"held", {{"action", ControlIds::kMute}}}};
	// With a held action, the press on the way down goes too: nothing comes until the hold time is
	// reached, then mute runs once and the key is done.
	EXPECT_EQ(down(ControlIds::kVolumeUp, both), std::vector<Seen>{});
	EXPECT_EQ(due(1s), (std::vector<Seen>{{ControlIds::kMute, 1, json::object(), true}}));
	EXPECT_EQ(due(2s), std::vector<Seen>{});
}

TEST_F(HeldKeysTest, AKeyThatNeverComesUpStopsRepeatingAndAKeyGoneDoesNothingMore)
{
	down(ControlIds::kVolumeUp, {{"repeat", true}});
	const std::vector<Seen> all = due(HeldKeys::kLongestRepeat + 10s);
	ASSERT_EQ(all.size(), 1u);
	// One press at the hold time, then one for each full repeat time up to the limit, with the
	// division rounding down. If the limit were 10 s, that would be 1 + 9500 / 200 = 48. The 10 s
	// that this call runs past the limit add nothing.
	EXPECT_EQ(all[0].times, 1 + (HeldKeys::kLongestRepeat - HeldKeys::kHoldTime) / HeldKeys::kRepeatTime);
	EXPECT_EQ(due(HeldKeys::kLongestRepeat + 20s), std::vector<Seen>{});

	down(ControlIds::kStop, kHeldNext, 60s);
	// Forgetting drops the hold without a press, where a release this early would have run the
	// stop.
	keys.forget("key");
	EXPECT_FALSE(keys.holding());
	EXPECT_EQ(due(61s), std::vector<Seen>{});
	EXPECT_EQ(up(61s), std::vector<Seen>{});
}

TEST_F(HeldKeysTest, ASecondKeyDownStartsTheHoldAnew)
{
	down(ControlIds::kStop, kHeldNext);
	down(ControlIds::kStop, kHeldNext, 400ms);
	// 800 ms is only 400 ms after the second down; counted from the first, the hold would have run
	// at 500 ms. It is due at 400 + 500 = 900 ms.
	EXPECT_EQ(due(800ms), std::vector<Seen>{});
	EXPECT_EQ(due(900ms).size(), 1u);
}

TEST_F(HeldKeysTest, TheHeldActionUsesTheKeysPlayer)
{
	const json settings = {{"player", "a1b2c3d4"}, {"held", {{"action", ControlIds::kNext}, {"settings", {{"x", 1}}}}}};
	down(ControlIds::kStop, settings);
	// The player is taken from the key's settings and joins the held action's own `x`; the order
	// of members does not matter when JSON objects are compared.
	EXPECT_EQ(due(500ms), (std::vector<Seen>{{ControlIds::kNext, 1, {{"x", 1}, {"player", "a1b2c3d4"}}, true}}));
}
