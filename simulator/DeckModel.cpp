#include "DeckModel.h"

#include "JsonFields.h"

using nlohmann::json;

int DeckModel::keyStateCount(const std::string& context) const
{
	const DeckKey* key = deck.key(deck.indexOf(context));
	const ManifestAction* action = key ? actionOf(*key) : nullptr;
	return action ? action->stateCount() : 0;
}

std::string DeckModel::dialLayout(const std::string& context) const
{
	const DeckKey* key = deck.key(deck.indexOf(context));
	const ManifestAction* action = key ? actionOf(*key) : nullptr;
	return action && key->controller == kEncoder ? layoutOf(*key, *action) : std::string();
}

std::string DeckModel::layoutOf(const DeckKey& dial, const ManifestAction& action)
{
	return dial.layout.empty() ? action.encoderLayout : dial.layout;
}

std::string DeckModel::applicationInfo() const
{
	const json info = {
		{"application", {
			{"font", ".AppleSystemUIFont"},
			{"language", application.language},
			{"platform", application.platform},
			{"platformVersion", "14.5.0"},
			{"version", application.version},
		}},
		{"plugin", {{"uuid", manifest.uuid}, {"version", manifest.version}}},
		{"devicePixelRatio", 2},
		{"colors", {
			{"buttonPressedBackgroundColor", "#303030FF"},
			{"buttonPressedBorderColor", "#646464FF"},
			{"buttonPressedTextColor", "#969696FF"},
			{"disabledColor", "#007AFF59"},
			{"highlightColor", "#007AFFFF"},
			{"mouseDownColor", "#2EA8FFFF"},
		}},
		{"devices", json::array({deck.deviceInfo()})},
	};
	return jsonForPeer(info);
}

void DeckModel::pluginEnded()
{
	pressed.clear();
	for (int i = 0; i < deck.size(); ++i)
		Deck::forgetLooks(*deck.key(i));
}
