#include "PageHub.h"

#include <algorithm>

#include "JsonFields.h"
#include "StripLayouts.h"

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

// The first state's look that the plugin set, else the manifest's.
std::string firstLook(const std::vector<std::string>& looks, const std::string& fallback)
{
	return !looks.empty() && !looks[0].empty() ? looks[0] : fallback;
}

// What a dial's part of the touch strip shows: every item of its layout where it stands,
// with what the plugin gave it over the layout's own. The items of a layout of the
// plugin's own are not known: what the plugin gave them is listed, without places.
json stripItems(const DeckKey& dial, const ManifestAction& action, const std::string& layoutId)
{
	const std::string icon = action.encoderIcon.empty() ? "" : "/plugin/" + action.encoderIcon;
	const std::string title = firstLook(dial.titles, action.stateTitles.empty() || action.stateTitles[0].empty()
	                                                     ? action.name : action.stateTitles[0]);
	json items = json::array();
	const StripLayout* layout = findStripLayout(layoutId);
	if (!layout)
	{
		for (const auto& [key, properties] : dial.feedback.items())
		{
			json shown = {{"key", key}, {"type", "text"}};
			shown.update(properties);
			items.push_back(shown);
		}
		return items;
	}
	for (const StripItem& item : layout->items)
	{
		json shown = {{"key", item.key}, {"type", item.type},
		              {"rect", {item.rect[0], item.rect[1], item.rect[2], item.rect[3]}}};
		const std::string key = item.key;
		if (key == "title")
			shown["value"] = title;
		else if (key == "icon")
			shown["value"] = firstLook(dial.images, icon);
		else if (shown["type"] == "bar" || shown["type"] == "gbar")
			shown.update(json{{"value", 0}, {"range", {{"min", 0}, {"max", 100}}}});
		shown.update(jsonObject(dial.feedback, item.key));
		items.push_back(shown);
	}
	return items;
}

json dialEntry(const DeckModel& model, int index)
{
	const DeckKey& dial = *model.deck.key(index);
	json entry = {{"index", index}, {"column", dial.column}, {"action", dial.action}};
	const ManifestAction* action = model.actionOf(dial);
	if (!action)
		return entry;
	const std::string layout = DeckModel::layoutOf(dial, *action);
	entry["name"] = action->name;
	entry["tooltip"] = action->tooltip;
	entry["layout"] = layout;
	entry["items"] = stripItems(dial, *action, layout);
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
	for (int i = 0; i < mModel.deck.keyCount(); ++i)
		keys.push_back(keyEntry(mModel, i));
	json dials = json::array();
	for (int i = mModel.deck.keyCount(); i < mModel.deck.size(); ++i)
		dials.push_back(dialEntry(mModel, i));
	json actions = json::array();
	for (const ManifestAction& action : mModel.manifest.actions)
		actions.push_back({{"uuid", action.uuid}, {"name", action.name}, {"controllers", action.controllers}});
	const PluginState& plugin = mModel.plugin;
	return {
		{"type", "deck"},
		{"columns", mModel.deck.columns()},
		{"rows", mModel.deck.rows()},
		{"plugin", {{"status", plugin.status}, {"running", plugin.running}, {"registered", plugin.registered}}},
		{"keys", keys},
		{"dials", dials},
		{"actions", actions},
		{"inspector", inspectorEntry(mModel)},
		{"settings", mModel.settings.masked()},
		{"settingsFile", mModel.settings.filePath()},
	};
}
