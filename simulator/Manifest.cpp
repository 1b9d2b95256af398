#include "Manifest.h"

#include <fstream>

using nlohmann::json;

namespace
{
std::string stringMember(const json& object, const char* name)
{
	const auto it = object.find(name);
	return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool parseAction(const json& entry, const std::string& pluginInspector, ManifestAction& action, std::string& error)
{
	if (!entry.is_object())
	{
		error = "an entry of \"Actions\" is not an object";
		return false;
	}
	action.uuid = stringMember(entry, "UUID");
	if (action.uuid.empty())
	{
		error = "an action has no \"UUID\"";
		return false;
	}
	action.name = stringMember(entry, "Name");
	action.tooltip = stringMember(entry, "Tooltip");
	action.propertyInspectorPath = stringMember(entry, "PropertyInspectorPath");
	if (action.propertyInspectorPath.empty())
		action.propertyInspectorPath = pluginInspector;
	const auto disable = entry.find("DisableAutomaticStates");
	action.disableAutomaticStates = disable != entry.end() && disable->is_boolean() && disable->get<bool>();

	const auto states = entry.find("States");
	if (states == entry.end() || !states->is_array() || states->empty())
	{
		error = "action " + action.uuid + " has no \"States\"";
		return false;
	}
	for (const json& state : *states)
	{
		if (!state.is_object())
		{
			error = "a state of action " + action.uuid + " is not an object";
			return false;
		}
		action.stateImages.push_back(stringMember(state, "Image"));
		action.stateTitles.push_back(stringMember(state, "Title"));
		const std::string alignment = stringMember(state, "TitleAlignment");
		action.titleAlignments.push_back(alignment.empty() ? "bottom" : alignment);
		const auto show = state.find("ShowTitle");
		action.showTitles.push_back(show == state.end() || !show->is_boolean() || show->get<bool>());
	}
	return true;
}
}

bool Manifest::parse(const json& document, Manifest& manifest, std::string& error)
{
	if (!document.is_object())
	{
		error = "the manifest is not a JSON object";
		return false;
	}
	Manifest result;
	result.uuid = stringMember(document, "UUID");
	result.name = stringMember(document, "Name");
	result.version = stringMember(document, "Version");
	result.codePath = stringMember(document, "CodePath");
	result.codePathMac = stringMember(document, "CodePathMac");
	result.codePathWin = stringMember(document, "CodePathWin");
	result.codePathLin = stringMember(document, "CodePathLin");
	const std::string pluginInspector = stringMember(document, "PropertyInspectorPath");
	const auto actions = document.find("Actions");
	if (actions == document.end() || !actions->is_array() || actions->empty())
	{
		error = "the manifest declares no \"Actions\"";
		return false;
	}
	for (const json& entry : *actions)
	{
		ManifestAction action;
		if (!parseAction(entry, pluginInspector, action, error))
			return false;
		result.actions.push_back(std::move(action));
	}
	manifest = std::move(result);
	return true;
}

bool Manifest::load(const std::string& pluginFolder, Manifest& manifest, std::string& error)
{
	const std::string path = pluginFolder + "/manifest.json";
	std::ifstream file(path);
	if (!file)
	{
		error = "cannot open " + path;
		return false;
	}
	const json document = json::parse(file, nullptr, false);
	if (document.is_discarded())
	{
		error = path + " is not valid JSON";
		return false;
	}
	return parse(document, manifest, error);
}

const ManifestAction* Manifest::find(const std::string& uuid) const
{
	for (const ManifestAction& action : actions)
		if (action.uuid == uuid)
			return &action;
	return nullptr;
}

std::string Manifest::codePathFor(const std::string& platform) const
{
	const std::string& own = platform == "mac" ? codePathMac : platform == "windows" ? codePathWin
	                       : platform == "linux" ? codePathLin : codePath;
	return own.empty() ? codePath : own;
}
