/*
 * Turns key-downs and key-ups into presses, some at once, some after a delay. down() stores a key
 * only if its hold or release matters; due(), called often, emits what time has brought, and up()
 * settles what is left. The stored entry records what has already run, so that polling and release
 * never both run the same hold.
 */
#include "plugin/deck/HeldKeys.h"

#include "common/EPLJSONUtils.h"
#include "plugin/controls/ControlSettings.h"
#include "plugin/controls/Controls.h"
#include "plugin/controls/KeySettings.h"

namespace
{
const KeyRow* keyRowOf(const std::string& inAction)
{
	const Control* control = Controls::find(inAction);
	return control != nullptr && !control->dial ? &control->key : nullptr;
}

// The payload of the held action's press: the key's, with the held action's own settings, and
// the key's player, which the held action uses too.
nlohmann::json heldPayload(const nlohmann::json& inPayload)
{
	const nlohmann::json& keySettings = EPLJSONUtils::GetMemberByName(inPayload, "settings");
	nlohmann::json settings = KeySettings::heldSettingsOf(keySettings);
	const nlohmann::json& player = EPLJSONUtils::GetMemberByName(keySettings, "player");
	// Set last, so that the key's player replaces one in the held action's own settings.
	if (!player.is_null())
		settings["player"] = player;
	nlohmann::json payload = inPayload.is_object() ? inPayload : nlohmann::json::object();
	payload["settings"] = std::move(settings);
	return payload;
}
}

std::string HeldKeys::heldActionOf(const nlohmann::json& inSettings)
{
	const std::string action = KeySettings::heldActionOf(inSettings);
	const KeyRow* row = keyRowOf(action);
	return row != nullptr && row->press != nullptr ? action : std::string();
}

std::vector<HeldKeys::Press> HeldKeys::down(const std::string& inAction, const std::string& inContext,
                                            const nlohmann::json& inPayload, TimePoint inNow)
{
	const KeyRow* row = keyRowOf(inAction);
	const nlohmann::json& settings = EPLJSONUtils::GetMemberByName(inPayload, "settings");
	Down key{inAction, inPayload, inNow, heldActionOf(settings)};
	key.heldOnly = row != nullptr && row->heldOnly;
	// A held action or a row that acts only when held wins over "repeat", so a key never both
	// repeats and waits for a hold.
	key.repeats = row != nullptr && row->repeats && ControlSettings::flag(settings, "repeat") && key.heldAction.empty() &&
	              !key.heldOnly;
	std::lock_guard<std::mutex> lock(mMutex);
	mDown.erase(inContext);
	// A plain key is not stored, so its up() finds nothing and adds no second press.
	if (key.heldAction.empty() && !key.repeats && !key.heldOnly)
		return {Press{inAction, inContext, inPayload}};
	// Read before the move below empties key.
	const bool pressNow = key.repeats;
	mDown.emplace(inContext, std::move(key));
	if (pressNow)
		return {Press{inAction, inContext, inPayload}};
	return {};
}

std::vector<HeldKeys::Press> HeldKeys::up(const std::string& inContext, TimePoint inNow)
{
	// A hold may have come of age since the last poll: a key down for 600 ms runs its held action
	// here, which sets ran and keeps its own press from following. due() locks mMutex itself, so
	// it must run before the lock below; its presses may belong to other keys too.
	std::vector<Press> presses = due(inNow);
	std::lock_guard<std::mutex> lock(mMutex);
	const auto found = mDown.find(inContext);
	if (found == mDown.end())
		return presses;
	const Down key = std::move(found->second);
	mDown.erase(found);
	// Released before its hold: its own press, which a key that acts only when held has not.
	if (!key.ran && !key.repeats && !key.heldOnly)
		presses.push_back(Press{key.action, inContext, key.payload});
	return presses;
}

std::vector<HeldKeys::Press> HeldKeys::due(TimePoint inNow)
{
	std::vector<Press> presses;
	std::lock_guard<std::mutex> lock(mMutex);
	for (auto& [context, key] : mDown)
	{
		const auto down = inNow - key.at;
		if (down < kHoldTime)
			continue;
		if (key.repeats)
		{
			// Repeats are counted from the time down, so late polls lose none: at 950 ms, 450 /
			// 200 gives 2 and wanted is 3; if one was sent before, a single press with times 2
			// goes out. The press that down() sent is not counted. The cap at 30 s ends the count
			// at 148.
			const auto repeating = std::min<std::chrono::steady_clock::duration>(down, kLongestRepeat) - kHoldTime;
			const int wanted = 1 + static_cast<int>(repeating / kRepeatTime);
			if (wanted > key.repeated)
				presses.push_back(Press{key.action, context, key.payload, wanted - key.repeated, true});
			key.repeated = wanted;
			continue;
		}
		if (key.ran)
			continue;
		// Marked as run so that later polls skip it; the entry stays until up() removes it.
		key.ran = true;
		if (key.heldOnly)
			presses.push_back(Press{key.action, context, key.payload, 1, true});
		else
			presses.push_back(Press{key.heldAction, context, heldPayload(key.payload), 1, true});
	}
	return presses;
}

void HeldKeys::forget(const std::string& inContext)
{
	std::lock_guard<std::mutex> lock(mMutex);
	mDown.erase(inContext);
}

bool HeldKeys::holding() const
{
	std::lock_guard<std::mutex> lock(mMutex);
	// A key whose hold has run is still stored but needs no more polling, so it does not count.
	for (const auto& [context, key] : mDown)
		if (key.repeats || !key.ran)
			return true;
	return false;
}
