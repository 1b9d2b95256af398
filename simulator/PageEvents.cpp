// What the simulator does with each message of the deck page (the protocol is listed in
// PageHub.h).

#include <algorithm>

#include "JsonFields.h"
#include "Peers.h"
#include "RandomId.h"

using nlohmann::json;

// Named, not anonymous: a unity build compiles the three event tables together.
namespace fromPage
{
int keyOf(const CheckedFrame& checked)
{
	return jsonInt(checked.frame, "key", -1);
}

// The key or dial the message names when it holds an action and is of this controller.
DeckKey* heldBy(Peers& peers, int index, const char* controller)
{
	DeckKey* key = peers.model.deck.key(index);
	return key && key->hasAction() && key->controller == controller ? key : nullptr;
}

void keyDown(Peers& peers, const CheckedFrame& checked)
{
	const int index = keyOf(checked);
	DeckKey* key = heldBy(peers, index, kKeypad);
	if (!key || peers.model.pressed.count(index))
		return;
	peers.model.pressed.insert(index);
	peers.plugin.send(peers.model.deck.keyEvent("keyDown", *key));
}

void keyUp(Peers& peers, const CheckedFrame& checked)
{
	const int index = keyOf(checked);
	DeckKey* key = peers.model.deck.key(index);
	if (!key || !peers.model.pressed.erase(index))
		return;
	peers.plugin.send(peers.model.deck.keyEvent("keyUp", *key));
	if (const ManifestAction* action = peers.model.actionOf(*key))
		Deck::toggleAfterRelease(*key, *action);
	peers.model.changed();
}

// A dial is pressed and released like a key, without states.
void dialDown(Peers& peers, const CheckedFrame& checked)
{
	const int index = keyOf(checked);
	DeckKey* dial = heldBy(peers, index, kEncoder);
	if (!dial || !peers.model.pressed.insert(index).second)
		return;
	peers.plugin.send(peers.model.deck.keyEvent("dialDown", *dial));
}

void dialUp(Peers& peers, const CheckedFrame& checked)
{
	const int index = keyOf(checked);
	DeckKey* dial = heldBy(peers, index, kEncoder);
	if (!dial || !peers.model.pressed.erase(index))
		return;
	peers.plugin.send(peers.model.deck.keyEvent("dialUp", *dial));
}

void dialRotate(Peers& peers, const CheckedFrame& checked)
{
	const int index = keyOf(checked);
	if (const DeckKey* dial = heldBy(peers, index, kEncoder))
		peers.plugin.send(peers.model.deck.dialRotate(*dial, jsonInt(checked.frame, "ticks", 0), peers.model.pressed.count(index) > 0));
}

void touchTap(Peers& peers, const CheckedFrame& checked)
{
	const DeckKey* dial = heldBy(peers, keyOf(checked), kEncoder);
	if (!dial)
		return;
	const int x = std::clamp(jsonInt(checked.frame, "x", 0), 0, 199);
	const int y = std::clamp(jsonInt(checked.frame, "y", 0), 0, 99);
	peers.plugin.send(peers.model.deck.touchTap(*dial, x, y, jsonBool(checked.frame, "hold", false)));
}

void select(Peers& peers, const CheckedFrame& checked)
{
	const int index = keyOf(checked);
	if (peers.model.inspector.key == index && peers.model.deck.key(index))
		return;
	selectInspector(peers, index);
	peers.model.changed();
}

void assign(Peers& peers, const CheckedFrame& checked)
{
	const int index = keyOf(checked);
	const std::string actionId = jsonText(checked.frame, "action");
	DeckModel& model = peers.model;
	DeckKey* key = model.deck.key(index);
	const ManifestAction* action = actionId.empty() ? nullptr : model.manifest.find(actionId);
	if (!key || (!actionId.empty() && !action) || (action && !action->runsOn(key->controller)))
		return;
	// A selected key stays selected; its inspector is opened anew for what it now holds.
	const bool selected = model.inspector.key == index;
	if (selected)
		selectInspector(peers, -1);
	if (key->hasAction())
	{
		peers.plugin.send(model.deck.keyEvent("willDisappear", *key));
		model.pressed.erase(index);
		model.deck.clear(index);
	}
	if (action)
	{
		model.deck.place(index, *action, randomId());
		peers.plugin.send(model.deck.keyEvent("willAppear", *model.deck.key(index)));
	}
	if (selected)
		peers.inspector.select(index);
	model.changed();
}

void restart(Peers& peers, const CheckedFrame&)
{
	peers.plugin.restart();
}


// A turn by a whole number of ticks other than 0.
std::string needsTicks(const json& frame, const FrameScope& scope, int stateCount)
{
	const std::string problem = needsKeyIndex(frame, scope, stateCount);
	return !problem.empty() || jsonInt(frame, "ticks", 0) != 0 ? problem : "\"ticks\" must be a whole number other than 0";
}

std::string needsTapPosition(const json& frame, const FrameScope& scope, int stateCount)
{
	const std::string problem = needsKeyIndex(frame, scope, stateCount);
	const json* x = jsonMember(frame, "x");
	const json* y = jsonMember(frame, "y");
	return !problem.empty() || (x && y && x->is_number_integer() && y->is_number_integer()) ? problem : "\"x\" and \"y\" must be whole numbers";
}
}

const EventTable& pageEvents()
{
	static const EventTable table = {
		{"keyDown", {ContextKind::None, needsKeyIndex, fromPage::keyDown}},
		{"keyUp", {ContextKind::None, needsKeyIndex, fromPage::keyUp}},
		{"dialDown", {ContextKind::None, needsKeyIndex, fromPage::dialDown}},
		{"dialUp", {ContextKind::None, needsKeyIndex, fromPage::dialUp}},
		{"dialRotate", {ContextKind::None, fromPage::needsTicks, fromPage::dialRotate}},
		{"touchTap", {ContextKind::None, fromPage::needsTapPosition, fromPage::touchTap}},
		{"select", {ContextKind::None, needsKeyIndex, fromPage::select}},
		{"assign", {ContextKind::None, needsKeyIndex, fromPage::assign}},
		{"restart", {ContextKind::None, needsNothing, fromPage::restart}},
	};
	return table;
}
