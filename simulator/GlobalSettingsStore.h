#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// The plugin's global settings as the application keeps them: in memory, and, when a file
// is given, in a JSON file that only the user can read (mode 0600, its folder 0700).
class GlobalSettingsStore
{
public:
	explicit GlobalSettingsStore(std::string filePath = std::string());

	// The settings file under the user's configuration folder ($XDG_CONFIG_HOME, else
	// ~/.config); empty text when neither is known.
	static std::string defaultFilePath();

	const std::string& filePath() const { return mFilePath; }
	const nlohmann::json& settings() const { return mSettings; }

	// Reads the file, if any. A missing file is an empty store, not an error.
	bool load(std::string& error);
	// Replaces the settings (an object) and writes the file, if any.
	bool replace(const nlohmann::json& settings, std::string& error);

	// Texts that must never be shown in the clear: the values of members whose name
	// contains "password", in any letter case, at any depth ("vlcPassword", and the
	// "password" of each entry of "vlcPlayers").
	std::vector<std::string> secrets() const;
	// The settings with every secret masked, at any depth, for display.
	nlohmann::json masked() const;

private:
	bool save(std::string& error) const;

	std::string mFilePath;
	nlohmann::json mSettings = nlohmann::json::object();
};

// The text with every occurrence of each secret (raw, and as escaped inside JSON text)
// replaced by a mask.
std::string redactSecrets(std::string text, const std::vector<std::string>& secrets);
