#include "Deck.h"

#include <map>

using nlohmann::json;

namespace
{
const char kDeviceName[] = "Stream Deck";
const int kDeviceType = 0;  // the Stream Deck of 5 by 3 keys

// What the payload of an event about a key holds besides its settings, coordinates and
// "isInMultiAction".
struct KeyEventForm
{
	bool state;
	bool controller;
};

KeyEventForm formOf(const std::string& event)
{
	static const std::map<std::string, KeyEventForm> forms = {
		{"willAppear", {true, true}},
		{"willDisappear", {true, true}},
		{"keyDown", {true, false}},
		{"keyUp", {true, false}},
		{"didReceiveSettings", {false, false}},
	};
	const auto form = forms.find(event);
	return form != forms.end() ? form->second : KeyEventForm{true, false};
}
}

Deck::Deck(std::string deviceId, int columns, int rows)
	: mDeviceId(std::move(deviceId)), mColumns(columns), mRows(rows)
{
	for (int row = 0; row < rows; ++row)
		for (int column = 0; column < columns; ++column)
		{
			DeckKey key;
			key.column = column;
			key.row = row;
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
		{"isInMultiAction", false},
	};
	const KeyEventForm form = formOf(event);
	if (form.state)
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
		{"name", kDeviceName},
		{"size", {{"columns", mColumns}, {"rows", mRows}}},
		{"type", kDeviceType},
	};
}

json Deck::deviceDidConnect() const
{
	json info = deviceInfo();
	info.erase("id");
	return {{"event", "deviceDidConnect"}, {"device", mDeviceId}, {"deviceInfo", info}};
}
