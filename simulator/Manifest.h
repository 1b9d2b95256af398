#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// One action that the plugin's manifest declares.
struct ManifestAction
{
	std::string uuid;
	std::string name;
	std::string tooltip;
	std::string propertyInspectorPath;  // relative to the plugin folder; empty when there is none
	std::vector<std::string> stateImages;  // one per state, without the file extension
	std::vector<std::string> stateTitles;  // one per state, may be empty text
	std::vector<std::string> titleAlignments;  // one per state: "top", "middle" or "bottom"
	std::vector<bool> showTitles;  // one per state
	bool disableAutomaticStates = false;
	std::vector<std::string> controllers = {"Keypad"};  // "Controllers": "Keypad" (a key), "Encoder" (a dial)
	std::string encoderLayout = "$X1";  // "Encoder"."layout": the touch strip's layout at the start
	std::string encoderIcon;            // "Encoder"."Icon", else the action's "Icon"; without the extension

	int stateCount() const { return static_cast<int>(stateImages.size()); }
	bool runsOn(const std::string& controller) const;
};

// What the deck needs to know of the plugin folder's manifest.json.
struct Manifest
{
	std::string uuid;
	std::string name;
	std::string version;
	std::string codePath;
	std::string codePathMac;
	std::string codePathWin;
	std::string codePathLin;
	std::vector<ManifestAction> actions;

	// Reads a manifest document. Returns false with a reason when it cannot serve a deck.
	static bool parse(const nlohmann::json& document, Manifest& manifest, std::string& error);
	static bool load(const std::string& pluginFolder, Manifest& manifest, std::string& error);

	const ManifestAction* find(const std::string& uuid) const;
	// The executable the application starts on a platform ("mac", "windows", "linux"): the
	// platform's own code path when there is one, else "CodePath".
	std::string codePathFor(const std::string& platform) const;
};
