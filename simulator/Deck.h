#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Manifest.h"

// One key of the virtual device and whatever the plugin has put on it.
struct DeckKey
{
	int column = 0;
	int row = 0;
	std::string controller = "Keypad";  // what the key is to the plugin: "Keypad" (a key), "Encoder" (a dial)
	std::string action;   // empty: nothing on this key
	std::string context;  // the key instance's context while an action is on it
	int state = 0;
	std::vector<std::string> titles;  // per state, set by the plugin; empty text: the manifest's
	std::vector<std::string> images;  // per state, set by the plugin; empty text: the manifest's
	nlohmann::json settings = nlohmann::json::object();

	bool hasAction() const { return !action.empty(); }
};

// The virtual device: a grid of keys, and the payloads the application sends about them.
class Deck
{
public:
	Deck(std::string deviceId, int columns, int rows);

	const std::string& deviceId() const { return mDeviceId; }
	int columns() const { return mColumns; }
	int rows() const { return mRows; }
	int size() const { return static_cast<int>(mKeys.size()); }

	DeckKey* key(int index);
	const DeckKey* key(int index) const;
	int indexOf(const std::string& context) const;  // -1 when no key has that context

	// Puts an action on a key as a new instance with the given context, at state 0.
	void place(int index, const ManifestAction& action, const std::string& context);
	void clear(int index);

	// The applied plugin commands. Each returns false, changing nothing, for a state the
	// key's action does not have.
	static bool setState(DeckKey& key, const ManifestAction& action, int state);
	static bool setTitle(DeckKey& key, const ManifestAction& action, const std::string& title, int state);
	static bool setImage(DeckKey& key, const ManifestAction& action, const std::string& image, int state);
	static void forgetLooks(DeckKey& key);

	// After a key is released: a multi-state action moves to its next state unless the
	// manifest turns automatic states off.
	static void toggleAfterRelease(DeckKey& key, const ManifestAction& action);

	// An event about a key: "willAppear", "willDisappear", "keyDown", "keyUp",
	// "didReceiveSettings" (the table in Deck.cpp says what each payload holds).
	nlohmann::json keyEvent(const std::string& event, const DeckKey& key) const;
	// The action information a property inspector is given for a key.
	nlohmann::json actionInfo(const DeckKey& key) const;
	// The device as "-info" describes it.
	nlohmann::json deviceInfo() const;
	// The event that tells a plugin the device is there.
	nlohmann::json deviceDidConnect() const;

private:
	std::string mDeviceId;
	int mColumns;
	int mRows;
	std::vector<DeckKey> mKeys;
};
