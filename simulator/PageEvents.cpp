// What the simulator does with each message of the deck page (the protocol is listed in
// PageHub.h).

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

void keyDown(Peers& peers, const CheckedFrame& checked)
{
	const int index = keyOf(checked);
	DeckKey* key = peers.model.deck.key(index);
	if (!key || !key->hasAction() || peers.model.pressed.count(index))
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
	if (!key || (!actionId.empty() && !action))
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
}

const EventTable& pageEvents()
{
	static const EventTable table = {
		{"keyDown", {ContextKind::None, needsKeyIndex, fromPage::keyDown}},
		{"keyUp", {ContextKind::None, needsKeyIndex, fromPage::keyUp}},
		{"select", {ContextKind::None, needsKeyIndex, fromPage::select}},
		{"assign", {ContextKind::None, needsKeyIndex, fromPage::assign}},
		{"restart", {ContextKind::None, needsNothing, fromPage::restart}},
	};
	return table;
}
