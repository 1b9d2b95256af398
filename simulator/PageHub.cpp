#include "PageHub.h"

#include <algorithm>

#include "JsonFields.h"

using nlohmann::json;

void PageHub::add(const std::shared_ptr<WebSocketConnection>& page)
{
	mPages.push_back(page);
	std::weak_ptr<WebSocketConnection> weak = page;
	page->onFrame = [this, weak](const std::string& text, bool) {
		if (weak.lock() && onMessage)
			onMessage(text);
	};
	page->onClosed = [this, weak]() {
		auto closed = weak.lock();
		mPages.erase(std::remove(mPages.begin(), mPages.end(), closed), mPages.end());
	};
	page->send(jsonForPeer(snapshot()));
	for (const json& entry : mLog.entries())
		page->send(jsonForPeer(entry));
}

void PageHub::closeAll()
{
	const auto pages = mPages;  // a close can remove its page from the list
	for (const auto& page : pages)
		page->close();
}

void PageHub::deckChanged()
{
	if (!mPages.empty())
		broadcast(snapshot());
}

void PageHub::logged(const json& entry)
{
	broadcast(entry);
}

void PageHub::flash(int key, const std::string& kind)
{
	broadcast({{"type", "flash"}, {"key", key}, {"kind", kind}});
}

void PageHub::broadcast(const json& message)
{
	const std::string text = jsonForPeer(message);
	for (auto& page : mPages)
		page->send(text);
}

namespace
{
json keyEntry(const DeckModel& model, int index)
{
	const DeckKey& key = *model.deck.key(index);
	json entry = {{"index", index}, {"column", key.column}, {"row", key.row}, {"action", key.action}};
	const ManifestAction* action = model.actionOf(key);
	if (!action)
		return entry;
	const int state = std::min(key.state, action->stateCount() - 1);
	const std::string& image = state < static_cast<int>(key.images.size()) ? key.images[state] : std::string();
	const std::string& title = state < static_cast<int>(key.titles.size()) ? key.titles[state] : std::string();
	entry["name"] = action->name;
	entry["tooltip"] = action->tooltip;
	entry["state"] = key.state;
	entry["states"] = action->stateCount();
	entry["image"] = !image.empty() ? image : "/plugin/" + action->stateImages[state];
	entry["title"] = !title.empty() ? title : action->stateTitles[state];
	entry["titleAlignment"] = action->titleAlignments[state];
	entry["showTitle"] = static_cast<bool>(action->showTitles[state]);
	return entry;
}

// What the page needs to load the selected key's property inspector as the application does.
json inspectorEntry(const DeckModel& model)
{
	const DeckKey* key = model.deck.key(model.inspector.key);
	if (!key)
		return nullptr;
	const ManifestAction* action = model.actionOf(*key);
	return {
		{"key", model.inspector.key},
		{"url", action && !action->propertyInspectorPath.empty() ? "/plugin/" + action->propertyInspectorPath : ""},
		{"port", model.port},
		{"uuid", model.inspector.uuid},
		{"registerEvent", kRegisterInspectorEvent},
		{"info", model.applicationInfo()},
		{"actionInfo", jsonForPeer(model.deck.actionInfo(*key))},
	};
}
}

json PageHub::snapshot() const
{
	json keys = json::array();
	for (int i = 0; i < mModel.deck.size(); ++i)
		keys.push_back(keyEntry(mModel, i));
	json actions = json::array();
	for (const ManifestAction& action : mModel.manifest.actions)
		actions.push_back({{"uuid", action.uuid}, {"name", action.name}});
	const PluginState& plugin = mModel.plugin;
	return {
		{"type", "deck"},
		{"columns", mModel.deck.columns()},
		{"rows", mModel.deck.rows()},
		{"plugin", {{"status", plugin.status}, {"running", plugin.running}, {"registered", plugin.registered}}},
		{"keys", keys},
		{"actions", actions},
		{"inspector", inspectorEntry(mModel)},
		{"settings", mModel.settings.masked()},
		{"settingsFile", mModel.settings.filePath()},
	};
}
