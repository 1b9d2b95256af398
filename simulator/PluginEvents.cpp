// What the application does with each event the plugin sends.

#include "JsonFields.h"
#include "Peers.h"

using nlohmann::json;

// Named, not anonymous: a unity build compiles the three event tables together.
namespace fromPlugin
{
// The key that the frame's context names, with its action; the check has made sure of both
// for events whose context is a key.
struct Target
{
	int index;
	DeckKey* key;
	const ManifestAction* action;
};

Target targetOf(Peers& peers, const CheckedFrame& checked)
{
	const int index = peers.model.deck.indexOf(jsonText(checked.frame, "context"));
	DeckKey* key = peers.model.deck.key(index);
	return {index, key, key ? peers.model.actionOf(*key) : nullptr};
}

void setTitle(Peers& peers, const CheckedFrame& checked)
{
	const Target target = targetOf(peers, checked);
	const json& payload = checked.payload();
	Deck::setTitle(*target.key, *target.action, jsonText(payload, "title"), jsonInt(payload, "state", -1));
	peers.model.changed();
}

void setImage(Peers& peers, const CheckedFrame& checked)
{
	const Target target = targetOf(peers, checked);
	const json& payload = checked.payload();
	Deck::setImage(*target.key, *target.action, jsonText(payload, "image"), jsonInt(payload, "state", -1));
	peers.model.changed();
}

void setState(Peers& peers, const CheckedFrame& checked)
{
	const Target target = targetOf(peers, checked);
	Deck::setState(*target.key, *target.action, jsonInt(checked.payload(), "state", -1));
	peers.model.changed();
}

// What the plugin gives a layout item is kept over what it gave before, property by
// property; null gives the item back to its layout.
void setFeedback(Peers& peers, const CheckedFrame& checked)
{
	json& feedback = targetOf(peers, checked).key->feedback;
	for (const auto& [item, value] : checked.payload().items())
	{
		if (value.is_null())
			feedback.erase(item);
		else if (value.is_object())
			feedback[item].update(value);
		else
			feedback[item]["value"] = value;
	}
	peers.model.changed();
}

void setFeedbackLayout(Peers& peers, const CheckedFrame& checked)
{
	DeckKey& dial = *targetOf(peers, checked).key;
	dial.layout = jsonText(checked.payload(), "layout");
	dial.feedback = json::object();
	peers.model.changed();
}

void flash(Peers& peers, const CheckedFrame& checked)
{
	peers.pages.flash(targetOf(peers, checked).index, checked.event == "showOk" ? "ok" : "alert");
}

void setSettings(Peers& peers, const CheckedFrame& checked)
{
	const Target target = targetOf(peers, checked);
	target.key->settings = checked.payload();
	if (peers.model.inspector.key == target.index)
		peers.inspector.send(peers.model.deck.keyEvent("didReceiveSettings", *target.key));
}

void getSettings(Peers& peers, const CheckedFrame& checked)
{
	peers.plugin.send(peers.model.deck.keyEvent("didReceiveSettings", *targetOf(peers, checked).key));
}

// Plugins send these to every key; only an open inspector of that key receives one.
void sendToPropertyInspector(Peers& peers, const CheckedFrame& checked)
{
	const Target target = targetOf(peers, checked);
	if (peers.model.inspector.key != target.index || !peers.inspector.connected())
		return;
	json forwarded = {{"event", "sendToPropertyInspector"}, {"context", target.key->context},
	                  {"payload", checked.frame.at("payload")}};
	const json* action = jsonMember(checked.frame, "action");
	forwarded["action"] = action ? *action : json(target.key->action);
	peers.inspector.send(forwarded);
}

void setGlobalSettings(Peers& peers, const CheckedFrame& checked)
{
	if (storeGlobalSettings(peers, checked.payload()))
		peers.inspector.send(globalSettingsEvent(peers.model));
}

void getGlobalSettings(Peers& peers, const CheckedFrame&)
{
	peers.plugin.send(globalSettingsEvent(peers.model));
}

void switchToProfile(Peers& peers, const CheckedFrame& checked)
{
	peers.log.add("info", "the plugin asked to switch to profile \"" + jsonText(checked.payload(), "profile") + "\"");
}

void logMessage(Peers& peers, const CheckedFrame& checked)
{
	peers.log.add("plugin", jsonText(checked.payload(), "message"));
}

void openUrl(Peers& peers, const CheckedFrame& checked)
{
	peers.log.add("info", "the plugin asked to open " + jsonText(checked.payload(), "url"));
}
}

const EventTable& pluginEvents()
{
	static const EventTable table = {
		{"setTitle", {ContextKind::Key, looksRule("title"), fromPlugin::setTitle}},
		{"setImage", {ContextKind::Key, looksRule("image"), fromPlugin::setImage}},
		{"setFeedback", {ContextKind::Dial, needsFeedback, fromPlugin::setFeedback}},
		{"setFeedbackLayout", {ContextKind::Dial, needsFeedbackLayout, fromPlugin::setFeedbackLayout}},
		{"showAlert", {ContextKind::Key, needsNothing, fromPlugin::flash}},
		{"showOk", {ContextKind::Key, needsNothing, fromPlugin::flash}},
		{"setState", {ContextKind::Key, needsState, fromPlugin::setState}},
		{"setSettings", {ContextKind::Key, needsObject, fromPlugin::setSettings}},
		{"getSettings", {ContextKind::Key, needsNothing, fromPlugin::getSettings}},
		{"sendToPropertyInspector", {ContextKind::Key, needsPayload, fromPlugin::sendToPropertyInspector}},
		{"setGlobalSettings", {ContextKind::Plugin, needsObject, fromPlugin::setGlobalSettings}},
		{"getGlobalSettings", {ContextKind::Plugin, needsNothing, fromPlugin::getGlobalSettings}},
		{"switchToProfile", {ContextKind::Plugin, needsDevice, fromPlugin::switchToProfile}},
		{"logMessage", {ContextKind::None, needsText("message"), fromPlugin::logMessage}},
		{"openUrl", {ContextKind::None, needsText("url"), fromPlugin::openUrl}},
	};
	return table;
}
