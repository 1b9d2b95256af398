// What the application does with each event the property inspector sends. The inspector
// belongs to the selected key; its frames arrive only while that key is there.

#include "JsonFields.h"
#include "Peers.h"

using nlohmann::json;

// Named, not anonymous: a unity build compiles the three event tables together.
namespace fromInspector
{
DeckKey& inspectedKey(Peers& peers)
{
	return *peers.model.deck.key(peers.model.inspector.key);
}

// The application hands what the inspector stored to the plugin.
void setGlobalSettings(Peers& peers, const CheckedFrame& checked)
{
	if (!storeGlobalSettings(peers, checked.payload()))
		return;
	peers.log.add("info", "the property inspector changed the global settings");
	peers.plugin.send(globalSettingsEvent(peers.model));
}

void getGlobalSettings(Peers& peers, const CheckedFrame&)
{
	peers.inspector.send(globalSettingsEvent(peers.model));
}

void setSettings(Peers& peers, const CheckedFrame& checked)
{
	DeckKey& key = inspectedKey(peers);
	key.settings = checked.payload();
	peers.plugin.send(peers.model.deck.keyEvent("didReceiveSettings", key));
}

void getSettings(Peers& peers, const CheckedFrame&)
{
	peers.inspector.send(peers.model.deck.keyEvent("didReceiveSettings", inspectedKey(peers)));
}

void sendToPlugin(Peers& peers, const CheckedFrame& checked)
{
	const DeckKey& key = inspectedKey(peers);
	peers.plugin.send({{"event", "sendToPlugin"}, {"action", key.action}, {"context", key.context},
	                   {"payload", checked.frame.at("payload")}});
}

void logMessage(Peers& peers, const CheckedFrame& checked)
{
	peers.log.add("inspector", jsonText(checked.payload(), "message"));
}

void openUrl(Peers& peers, const CheckedFrame& checked)
{
	peers.log.add("info", "the property inspector asked to open " + jsonText(checked.payload(), "url"));
}
}

const EventTable& inspectorEvents()
{
	static const EventTable table = {
		{"setSettings", {ContextKind::Inspector, needsObject, fromInspector::setSettings}},
		{"getSettings", {ContextKind::Inspector, needsNothing, fromInspector::getSettings}},
		{"setGlobalSettings", {ContextKind::Inspector, needsObject, fromInspector::setGlobalSettings}},
		{"getGlobalSettings", {ContextKind::Inspector, needsNothing, fromInspector::getGlobalSettings}},
		{"sendToPlugin", {ContextKind::Inspector, needsPayload, fromInspector::sendToPlugin}},
		{"logMessage", {ContextKind::None, needsText("message"), fromInspector::logMessage}},
		{"openUrl", {ContextKind::None, needsText("url"), fromInspector::openUrl}},
	};
	return table;
}
