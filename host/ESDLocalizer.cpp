#include "host/ESDLocalizer.h"

#include <filesystem>
#include <fstream>

#include "common/EPLJSONParser.h"
#include "common/EPLJSONUtils.h"
#include "host/ESDUtilities.h"

namespace
{
// The one localizer of the process; created by Initialize and never destroyed.
ESDLocalizer* sLocalizer = nullptr;

bool IsAsciiLetterOrDigit(char inCharacter)
{
	return (inCharacter >= 'a' && inCharacter <= 'z') || (inCharacter >= 'A' && inCharacter <= 'Z') ||
	       (inCharacter >= '0' && inCharacter <= '9');
}

// The language comes from the application information and becomes part of a file name,
// so only a plain tag such as "en", "zh_CN" or "pt-BR" may name a file.
bool IsPlainLanguageTag(const std::string& inLanguageCode)
{
	if (inLanguageCode.empty())
		return false;
	for (const char character : inLanguageCode)
	{
		if (!IsAsciiLetterOrDigit(character) && character != '_' && character != '-')
			return false;
	}
	return true;
}
}

void ESDLocalizer::Initialize(const std::string& inLanguageCode)
{
	if (sLocalizer == nullptr)
		sLocalizer = new ESDLocalizer(inLanguageCode);
}

std::string ESDLocalizer::GetLocalizedString(const std::string& inDefaultString)
{
	if (sLocalizer == nullptr)
		return inDefaultString;
	return sLocalizer->GetLocalizedStringIntern(inDefaultString);
}

ESDLocalizer::ESDLocalizer(const std::string& inLanguageCode)
{
	// Anything that goes wrong leaves the table null: lookups then return their keys.
	try
	{
		if (!IsPlainLanguageTag(inLanguageCode))
			return;
		const std::string pluginPath = ESDUtilities::GetPluginPath();
		if (pluginPath.empty())
			return;

		// The path is UTF-8 text; a narrow file name would be taken in the ANSI code page
		// on Windows, where the plugin folder lies under a user profile of any name.
		std::ifstream file(std::filesystem::u8path(ESDUtilities::AddPathComponent(pluginPath, inLanguageCode + ".json")));
		if (!file.is_open())
			return;

		mLocalizationData = ReadLocalization(file);
	}
	catch (...)
	{
		// A file that cannot be read or parsed leaves the keys untranslated.
	}
}

nlohmann::json ESDLocalizer::ReadLocalization(std::istream& inFile)
{
	nlohmann::json document;
	nlohmann::json localization;
	if (EPLJSONParser::Parse(inFile, document) && EPLJSONUtils::GetObjectByName(document, "Localization", localization))
		return localization;
	return nullptr;
}

std::string ESDLocalizer::GetLocalizedStringIntern(const std::string& inDefaultString) const
{
	return EPLJSONUtils::GetStringByName(mLocalizationData, inDefaultString, inDefaultString);
}
