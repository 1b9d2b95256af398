#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// The keys that do something when held, on the plugin's clock: a key with a "When held" action
// (its setting "held": {"action", "settings"}) runs that action once it has been down kHoldTime,
// and its own press when it goes up before; a key that acts only when held (KeyRow::heldOnly)
// runs its own press then, and nothing when it goes up before; a key of a row that repeats
// (KeyRow::repeats) with "Repeat while held" on (its setting "repeat") presses at once as ever,
// and again every kRepeatTime once it has been down kHoldTime. Any other key presses at once,
// as it always has: down() hands its press straight back.
//
//     HeldKeys held;
//     for (const HeldKeys::Press& press : held.down(action, context, payload, now)) keyDown(press);
//     for (const HeldKeys::Press& press : held.up(context, now)) keyDown(press);
//     for (const HeldKeys::Press& press : held.due(now)) keyDown(press);  // often, while holding()
//
// A press is an action with the payload of its key-down ("settings" being the held action's
// own for a hold), to go where that key's presses go, times over. Thread-safe.
class HeldKeys
{
public:
	using TimePoint = std::chrono::steady_clock::time_point;

	static constexpr std::chrono::milliseconds kHoldTime{500};
	static constexpr std::chrono::milliseconds kRepeatTime{200};
	// A key that never goes up (its device gone before its key-up) stops repeating after this.
	static constexpr std::chrono::seconds kLongestRepeat{30};

	struct Press
	{
		std::string action;
		std::string context;
		nlohmann::json payload;
		int times = 1;
		bool held = false;  // the hold of the key, not its plain press
	};

	std::vector<Press> down(const std::string& inAction, const std::string& inContext, const nlohmann::json& inPayload,
	                        TimePoint inNow);
	std::vector<Press> up(const std::string& inContext, TimePoint inNow);
	std::vector<Press> due(TimePoint inNow);
	// The key went away: it is forgotten, and nothing more comes of its hold.
	void forget(const std::string& inContext);
	// Whether a key is down that due() may have work for.
	bool holding() const;

	// The action that a hold of a key with these settings runs: the "held" setting's when it
	// names a key's action that presses, else empty text.
	static std::string heldActionOf(const nlohmann::json& inSettings);

private:
	struct Down
	{
		std::string action;
		nlohmann::json payload;
		TimePoint at;
		std::string heldAction;  // empty: the key repeats or acts only when held
		bool repeats = false;
		bool heldOnly = false;
		int repeated = 0;
		bool ran = false;  // the hold has run
	};

	mutable std::mutex mMutex;
	std::map<std::string, Down> mDown;  // by context
};
