#include "Peers.h"

using nlohmann::json;

FrameScope scopeOf(const Peers& peers)
{
	FrameScope scope;
	scope.pluginUUID = peers.plugin.uuid();
	scope.inspectorUUID = peers.model.inspector.uuid;
	scope.deviceId = peers.model.deck.deviceId();
	const DeckModel& model = peers.model;
	scope.keyStateCount = [&model](const std::string& context) { return model.keyStateCount(context); };
	scope.dialLayout = [&model](const std::string& context) { return model.dialLayout(context); };
	return scope;
}

bool storeGlobalSettings(Peers& peers, const json& settings)
{
	GlobalSettingsStore& store = peers.model.settings;
	std::string error;
	const bool stored = store.replace(settings, error);
	peers.log.addSecrets(store.secrets());
	if (!error.empty())
		peers.log.add("error", error);
	if (stored)
		peers.model.changed();
	return stored || store.settings() == settings;
}

json globalSettingsEvent(const DeckModel& model)
{
	return {{"event", "didReceiveGlobalSettings"}, {"payload", {{"settings", model.settings.settings()}}}};
}

void tellPluginAboutInspector(Peers& peers, const char* event)
{
	if (const DeckKey* key = peers.model.deck.key(peers.model.inspector.key); key && key->hasAction())
		peers.plugin.send({{"event", event}, {"action", key->action}, {"context", key->context},
		                   {"device", peers.model.deck.deviceId()}});
}

void selectInspector(Peers& peers, int key)
{
	if (peers.inspector.connected())
		tellPluginAboutInspector(peers, "propertyInspectorDidDisappear");
	peers.inspector.select(key);
}
