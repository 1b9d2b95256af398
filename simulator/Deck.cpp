#include "Deck.h"

#include <algorithm>
#include <map>

using nlohmann::json;

namespace
{
const DeviceModel kDeviceModels[] = {
	{"standard", "Stream Deck", 0, 5, 3, 0},
	{"plus", "Stream Deck +", 7, 4, 2, 4},
	{"xl", "Stream Deck XL", 2, 8, 4, 0},
};

// What the payload of an event about a key or dial holds besides its settings and
// coordinates. "state" goes with keys only: a dial has none.
struct KeyEventForm
{
	bool state;
	bool controller;
	bool multiAction;  // "isInMultiAction"
};

KeyEventForm formOf(const std::string& event)
{
	static const std::map<std::string, KeyEventForm> forms = {
		{"willAppear", {true, true, true}},
		{"willDisappear", {true, true, true}},
		{"keyDown", {true, false, true}},
		{"keyUp", {true, false, true}},
		{"didReceiveSettings", {false, false, true}},
		{"dialDown", {false, true, false}},
		{"dialUp", {false, true, false}},
		{"dialRotate", {false, true, false}},
		{"touchTap", {false, true, false}},
	};
	const auto form = forms.find(event);
	return form != forms.end() ? form->second : KeyEventForm{true, false, true};
}
}

const DeviceModel* findDeviceModel(const std::string& option)
{
	for (const DeviceModel& model : kDeviceModels)
		if (option == model.option)
			return &model;
	return nullptr;
}

Deck::Deck(std::string deviceId, int columns, int rows)
	: Deck(std::move(deviceId), DeviceModel{"", kDeviceModels[0].name, kDeviceModels[0].type, columns, rows, 0})
{
}

Deck::Deck(std::string deviceId, const DeviceModel& model)
	: mDeviceId(std::move(deviceId)), mName(model.name), mType(model.type), mColumns(model.columns), mRows(model.rows)
{
	for (int row = 0; row < mRows; ++row)
		for (int column = 0; column < mColumns; ++column)
		{
			DeckKey key;
			key.column = column;
			key.row = row;
			mKeys.push_back(key);
		}
	for (int dial = 0; dial < model.dials; ++dial)
	{
		DeckKey key;
		key.column = dial;
		key.controller = kEncoder;
		mKeys.push_back(key);
	}
}

DeckKey* Deck::key(int index)
{
	return index >= 0 && index < size() ? &mKeys[index] : nullptr;
}

const DeckKey* Deck::key(int index) const
{
	return index >= 0 && index < size() ? &mKeys[index] : nullptr;
}

int Deck::indexOf(const std::string& context) const
{
	if (context.empty())
		return -1;
	for (int i = 0; i < size(); ++i)
		if (mKeys[i].hasAction() && mKeys[i].context == context)
			return i;
	return -1;
}

void Deck::place(int index, const ManifestAction& action, const std::string& context)
{
	DeckKey* target = key(index);
	if (!target)
		return;
	clear(index);
	target->action = action.uuid;
	target->context = context;
	forgetLooks(*target);
	target->titles.assign(action.stateCount(), std::string());
	target->images.assign(action.stateCount(), std::string());
}

void Deck::clear(int index)
{
	DeckKey* target = key(index);
	if (!target)
		return;
	DeckKey empty;
	empty.column = target->column;
	empty.row = target->row;
	empty.controller = target->controller;
	*target = empty;
}

namespace
{
// Whether the action's identifier is the name or ends in ".name".
bool named(const ManifestAction& action, const std::string& name)
{
	const std::string suffix = "." + name;
	return action.uuid == name || (action.uuid.size() > suffix.size() &&
	                               action.uuid.compare(action.uuid.size() - suffix.size(), suffix.size(), suffix) == 0);
}
}

void Deck::placeActions(const std::vector<ManifestAction>& actions, const std::function<std::string()>& newContext,
                        const std::vector<std::string>& firstDials)
{
	int nextKey = 0;
	int nextDial = keyCount();
	std::vector<const ManifestAction*> dials;
	for (const std::string& name : firstDials)
		for (const ManifestAction& action : actions)
			if (action.runsOn(kEncoder) && named(action, name) &&
			    std::find(dials.begin(), dials.end(), &action) == dials.end())
				dials.push_back(&action);
	for (const ManifestAction& action : actions)
	{
		if (action.runsOn(kKeypad) && nextKey < keyCount())
			place(nextKey++, action, newContext());
		if (action.runsOn(kEncoder) && std::find(dials.begin(), dials.end(), &action) == dials.end())
			dials.push_back(&action);
	}
	for (const ManifestAction* action : dials)
		if (nextDial < size())
			place(nextDial++, *action, newContext());
}

bool Deck::setState(DeckKey& key, const ManifestAction& action, int state)
{
	if (state < 0 || state >= action.stateCount())
		return false;
	key.state = state;
	return true;
}

namespace
{
// A per-state look: one state when it is given (state >= 0), otherwise all of them.
bool setLook(std::vector<std::string>& looks, const ManifestAction& action, const std::string& value, int state)
{
	looks.resize(action.stateCount());
	if (state >= action.stateCount())
		return false;
	if (state >= 0)
		looks[state] = value;
	else
		for (std::string& look : looks)
			look = value;
	return true;
}
}

bool Deck::setTitle(DeckKey& key, const ManifestAction& action, const std::string& title, int state)
{
	return setLook(key.titles, action, title, state);
}

bool Deck::setImage(DeckKey& key, const ManifestAction& action, const std::string& image, int state)
{
	return setLook(key.images, action, image, state);
}

void Deck::forgetLooks(DeckKey& key)
{
	key.state = 0;
	for (std::string& title : key.titles)
		title.clear();
	for (std::string& image : key.images)
		image.clear();
	key.layout.clear();
	key.feedback = json::object();
}

void Deck::toggleAfterRelease(DeckKey& key, const ManifestAction& action)
{
	if (action.stateCount() < 2 || action.disableAutomaticStates)
		return;
	key.state = (key.state + 1) % action.stateCount();
}

json Deck::keyEvent(const std::string& event, const DeckKey& key) const
{
	json payload = {
		{"settings", key.settings},
		{"coordinates", {{"column", key.column}, {"row", key.row}}},
	};
	const KeyEventForm form = formOf(event);
	if (form.multiAction)
		payload["isInMultiAction"] = false;
	if (form.state && key.controller == kKeypad)
		payload["state"] = key.state;
	if (form.controller)
		payload["controller"] = key.controller;
	return {
		{"event", event},
		{"action", key.action},
		{"context", key.context},
		{"device", mDeviceId},
		{"payload", payload},
	};
}

json Deck::dialRotate(const DeckKey& dial, int ticks, bool pressed) const
{
	json event = keyEvent("dialRotate", dial);
	event["payload"]["ticks"] = ticks;
	event["payload"]["pressed"] = pressed;
	return event;
}

json Deck::touchTap(const DeckKey& dial, int x, int y, bool hold) const
{
	json event = keyEvent("touchTap", dial);
	event["payload"]["tapPos"] = {x, y};
	event["payload"]["hold"] = hold;
	return event;
}

json Deck::actionInfo(const DeckKey& key) const
{
	return {
		{"action", key.action},
		{"context", key.context},
		{"device", mDeviceId},
		{"payload", {
			{"settings", key.settings},
			{"coordinates", {{"column", key.column}, {"row", key.row}}},
		}},
	};
}

json Deck::deviceInfo() const
{
	return {
		{"id", mDeviceId},
		{"name", mName},
		{"size", {{"columns", mColumns}, {"rows", mRows}}},
		{"type", mType},
	};
}

json Deck::deviceDidConnect() const
{
	json info = deviceInfo();
	info.erase("id");
	return {{"event", "deviceDidConnect"}, {"device", mDeviceId}, {"deviceInfo", info}};
}
