#pragma once

// The deck pages connected to /deck-page, and the messages between them and the
// simulator, all JSON objects named by "type":
//
//   page -> simulator
//     {"type":"keyDown", "key":i}              the page presses key i (0 is top left, row by row)
//     {"type":"keyUp", "key":i}                ... and releases it
//     {"type":"dialDown", "key":i}             the page presses the dial of index i (dials follow the keys)
//     {"type":"dialUp", "key":i}               ... and releases it
//     {"type":"dialRotate", "key":i, "ticks":n}   turns it n ticks (clockwise above 0)
//     {"type":"touchTap", "key":i, "x", "y", "hold"}  a tap on its part of the strip (200 by 100)
//     {"type":"select", "key":i}               show key i's property inspector
//     {"type":"assign", "key":i, "action":A}   put action A on key i ("" clears the key)
//     {"type":"restart"}                       end the plugin and start it again
//   simulator -> page
//     {"type":"deck", "columns", "rows", "plugin", "keys", "dials", "actions", "inspector",
//      "settings", "settingsFile"}             the whole deck, after every change (see snapshot);
//                                              a dial lists the "items" its strip shows
//     {"type":"log", "level", "text"}          one line of the log panel
//     {"type":"flash", "key":i, "kind":"ok"|"alert"}   showOk or showAlert on key or dial i
//
// A new page gets the deck and the log so far. What the page asks for is handed to
// onMessage; what the simulator sends comes from the model, which it only reads.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "DeckModel.h"
#include "EventLog.h"
#include "WebServer.h"

class PageHub
{
public:
	PageHub(const DeckModel& model, const EventLog& log) : mModel(model), mLog(log) {}

	void add(const std::shared_ptr<WebSocketConnection>& page);
	void closeAll();

	// The model changed: every page gets the deck anew.
	void deckChanged();
	void logged(const nlohmann::json& entry);
	void flash(int key, const std::string& kind);

	// The "deck" message.
	nlohmann::json snapshot() const;

	std::function<void(const std::string& text)> onMessage;

private:
	void broadcast(const nlohmann::json& message);

	const DeckModel& mModel;
	const EventLog& mLog;
	std::vector<std::shared_ptr<WebSocketConnection>> mPages;
};
