#include "Manifest.h"

#include <algorithm>
#include <fstream>

#include "JsonFields.h"

using nlohmann::json;

namespace
{
bool parseAction(const json& entry, const std::string& pluginInspector, ManifestAction& action, std::string& error)
{
	if (!entry.is_object())
	{
		error = "an entry of \"Actions\" is not an object";
		return false;
	}
	action.uuid = jsonText(entry, "UUID");
	if (action.uuid.empty())
	{
		error = "an action has no \"UUID\"";
		return false;
	}
	action.name = jsonText(entry, "Name");
	action.tooltip = jsonText(entry, "Tooltip");
	action.propertyInspectorPath = jsonText(entry, "PropertyInspectorPath");
	if (action.propertyInspectorPath.empty())
		action.propertyInspectorPath = pluginInspector;
	action.disableAutomaticStates = jsonBool(entry, "DisableAutomaticStates", false);
	if (const json* controllers = jsonMember(entry, "Controllers"); controllers && controllers->is_array())
	{
		action.controllers.clear();
		for (const json& controller : *controllers)
			if (controller.is_string())
				action.controllers.push_back(controller.get<std::string>());
	}
	const json& encoder = jsonObject(entry, "Encoder");
	action.encoderLayout = jsonText(encoder, "layout", action.encoderLayout);
	action.encoderIcon = jsonText(encoder, "Icon", jsonText(entry, "Icon"));

	const json* states = jsonMember(entry, "States");
	if (!states || !states->is_array() || states->empty())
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
		action.stateImages.push_back(jsonText(state, "Image"));
		action.stateTitles.push_back(jsonText(state, "Title"));
		const std::string alignment = jsonText(state, "TitleAlignment");
		action.titleAlignments.push_back(alignment.empty() ? "bottom" : alignment);
		action.showTitles.push_back(jsonBool(state, "ShowTitle", true));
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
	result.uuid = jsonText(document, "UUID");
	result.name = jsonText(document, "Name");
	result.version = jsonText(document, "Version");
	result.codePath = jsonText(document, "CodePath");
	result.codePathMac = jsonText(document, "CodePathMac");
	result.codePathWin = jsonText(document, "CodePathWin");
	result.codePathLin = jsonText(document, "CodePathLin");
	const std::string pluginInspector = jsonText(document, "PropertyInspectorPath");
	const json* actions = jsonMember(document, "Actions");
	if (!actions || !actions->is_array() || actions->empty())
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

bool ManifestAction::runsOn(const std::string& controller) const
{
	return std::find(controllers.begin(), controllers.end(), controller) != controllers.end();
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
