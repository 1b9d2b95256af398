#pragma once

#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

struct ControlSetting;

// The one reading of a control's settings (the "settings" of its events), shared by every key
// and dial, so that a value means the same on each control that reads it.
//
//     const int seconds = ControlSettings::wholeNumber(settings, "seconds", 10, 3600);
//     const bool scroll = ControlSettings::flag(settings, "scroll");
//     const std::string hotkey = ControlSettings::name(settings, "hotkey");
//     const std::string path = ControlSettings::media(settings, "media");
//     const std::string player = ControlSettings::player(settings);  // "" for the first
//
// A whole number is a JSON number with no fraction, or text of decimal digits alone, as the
// settings pages write it: " 7", "+7", "7.0" and "1e1" are no whole numbers. A value outside
// 1 to inMax, or of another type, gives inDefault.
class ControlSettings
{
public:
	// Text settings are names of a few characters; longer text is of no use and is not kept.
	static constexpr std::size_t kMaxNameLength = 64;

	static int wholeNumber(const nlohmann::json& inSettings, const char* inName, int inDefault, int inMax);
	// A whole-number setting of a control's row: its name, default and largest value.
	static int wholeNumber(const nlohmann::json& inSettings, const ControlSetting& inSetting);
	// A whole number that may be negative: as wholeNumber, with a minus sign allowed before the
	// digits of a text ("-50"); a value of 0 or beyond inMax either way gives inDefault.
	static int signedNumber(const nlohmann::json& inSettings, const char* inName, int inDefault, int inMax);
	static int signedNumber(const nlohmann::json& inSettings, const ControlSetting& inSetting);
	// True only for the JSON value true.
	static bool flag(const nlohmann::json& inSettings, const char* inName);
	// The text of a name setting, or empty text when it is missing, no text or longer than
	// kMaxNameLength.
	static std::string name(const nlohmann::json& inSettings, const char* inName);
	// A file's path or a URL: text of at most kMaxMediaLength bytes, else empty text.
	static std::string media(const nlohmann::json& inSettings, const char* inName);
	static constexpr std::size_t kMaxMediaLength = 4096;
	// The player the control uses, every control's setting "player": a further player's id
	// (PlayerSettings::isId), or empty text for the first player, which is also what anything
	// else there gives.
	static std::string player(const nlohmann::json& inSettings);
};
