#pragma once

// The parts that the events of the plugin, of the property inspector and of the page act
// on, and the tables of those events. The parts never call each other: a table's handler
// does what an event asks of them, and the page hub learns of changes from the model.
//   const CheckedFrame checked = checkFrame(pluginEvents(), text, scopeOf(peers));
//   if (checked.ok()) checked.row->apply(peers, checked);

#include <nlohmann/json.hpp>

#include "DeckModel.h"
#include "EventLog.h"
#include "FrameCheck.h"
#include "InspectorLink.h"
#include "PageHub.h"
#include "PluginLink.h"

struct Peers
{
	DeckModel& model;
	EventLog& log;
	PluginLink& plugin;
	InspectorLink& inspector;
	PageHub& pages;
};

// What the plugin sends once it has registered.
const EventTable& pluginEvents();
// What a registered property inspector sends; its context is its own UUID.
const EventTable& inspectorEvents();
// What the deck page sends, named by "type".
const EventTable& pageEvents();

// What the checks need to know of the running deck now.
FrameScope scopeOf(const Peers& peers);

// Stores new global settings; true when the store holds them (also when they did not change).
bool storeGlobalSettings(Peers& peers, const nlohmann::json& settings);
nlohmann::json globalSettingsEvent(const DeckModel& model);
// "propertyInspectorDidAppear" or "...DidDisappear" to the plugin, about the selected key.
void tellPluginAboutInspector(Peers& peers, const char* event);
// The page shows another key's inspector (none for -1); the plugin hears that the open one went.
void selectInspector(Peers& peers, int key);
