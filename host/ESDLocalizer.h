#pragma once

#include <istream>
#include <string>

#include <nlohmann/json.hpp>

// Process-wide table of localized strings, read once from "<language>.json" in the plugin folder.
class ESDLocalizer
{
public:
	static void Initialize(const std::string& inLanguageCode);
	static std::string GetLocalizedString(const std::string& inDefaultString);
	// The "Localization" object of a strings file's text, or null for a text that is not
	// a JSON object with one.
	static nlohmann::json ReadLocalization(std::istream& inFile);

private:
	explicit ESDLocalizer(const std::string& inLanguageCode);
	std::string GetLocalizedStringIntern(const std::string& inDefaultString) const;

	nlohmann::json mLocalizationData;
};
