#pragma once

#include <string>

#include <nlohmann/json.hpp>

// Process-wide table of localized strings, read once from "<language>.json" in the plugin folder.
class ESDLocalizer
{
public:
	static void Initialize(const std::string& inLanguageCode);
	static std::string GetLocalizedString(const std::string& inDefaultString);

private:
	explicit ESDLocalizer(const std::string& inLanguageCode);
	std::string GetLocalizedStringIntern(const std::string& inDefaultString) const;

	nlohmann::json mLocalizationData;
};
