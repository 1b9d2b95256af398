#pragma once

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Manifest.h"

// What a key or dial is to the plugin: its "controller".
inline const char kKeypad[] = "Keypad";
inline const char kEncoder[] = "Encoder";

// One key of the virtual device and whatever the plugin has put on it.
struct DeckKey
{
	int column = 0;
	int row = 0;
	std::string controller = kKeypad;  // kKeypad for a key, kEncoder for a dial
	std::string action;   // empty: nothing on this key
	std::string context;  // the key instance's context while an action is on it
	int state = 0;
	std::vector<std::string> titles;  // per state, set by the plugin; empty text: the manifest's
	std::vector<std::string> images;  // per state, set by the plugin; empty text: the manifest's
	nlohmann::json settings = nlohmann::json::object();
	// A dial's touch strip: the layout the plugin set (empty text: the manifest's), and the
	// properties it gave the layout's items, by item key.
	std::string layout;
	nlohmann::json feedback = nlohmann::json::object();

	bool hasAction() const { return !action.empty(); }
};

// A kind of device the simulator can be, as the application describes it.
struct DeviceModel
{
	const char* option;  // how the simulator's --device names it
	const char* name;
	int type;            // "type" in the device information
	int columns;
	int rows;
	int dials;           // each with its part of the touch strip above it
};

// The devices by option ("standard", "plus"); nullptr for another name.
const DeviceModel* findDeviceModel(const std::string& option);

// The virtual device: a grid of keys, then its dials, and the payloads the application
// sends about them. A dial is a DeckKey whose controller is "Encoder"; indexes run over the
// keys row by row, then over the dials from the left.
class Deck
{
public:
	Deck(std::string deviceId, int columns, int rows);  // a standard device of this grid
	Deck(std::string deviceId, const DeviceModel& model);

	const std::string& deviceId() const { return mDeviceId; }
	int columns() const { return mColumns; }
	int rows() const { return mRows; }
	int keyCount() const { return mColumns * mRows; }
	int dialCount() const { return size() - keyCount(); }
	int size() const { return static_cast<int>(mKeys.size()); }

	DeckKey* key(int index);
	const DeckKey* key(int index) const;
	int indexOf(const std::string& context) const;  // -1 when no key has that context

	// Puts an action on a key as a new instance with the given context, at state 0.
	void place(int index, const ManifestAction& action, const std::string& context);
	void clear(int index);
	// Puts the manifest's actions on a fresh device as the application does on a new
	// profile: those for keys on the keys and those for dials on the dials, each kind in
	// the manifest's order while there is room. The dial actions named in firstDials (the last
	// part of the identifier) come first on the dials, in that order.
	void placeActions(const std::vector<ManifestAction>& actions, const std::function<std::string()>& newContext,
	                  const std::vector<std::string>& firstDials = {});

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
	// "didReceiveSettings", "dialDown", "dialUp" (the table in Deck.cpp says what each
	// payload holds).
	nlohmann::json keyEvent(const std::string& event, const DeckKey& key) const;
	// A dial turned by ticks (clockwise above 0), pressed or not meanwhile.
	nlohmann::json dialRotate(const DeckKey& dial, int ticks, bool pressed) const;
	// A tap on a dial's part of the touch strip at x, y of its 200 by 100 pixels.
	nlohmann::json touchTap(const DeckKey& dial, int x, int y, bool hold) const;
	// The action information a property inspector is given for a key.
	nlohmann::json actionInfo(const DeckKey& key) const;
	// The device as "-info" describes it.
	nlohmann::json deviceInfo() const;
	// The event that tells a plugin the device is there.
	nlohmann::json deviceDidConnect() const;

private:
	std::string mDeviceId;
	std::string mName;
	int mType;
	int mColumns;
	int mRows;
	std::vector<DeckKey> mKeys;
};
