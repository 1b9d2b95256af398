/*
 * Reads single settings out of a control's JSON and replaces whatever is unusable with a default,
 * without reporting an error. Each reader fetches its value through member, then checks type and
 * range. The number readers share wholeValue, where 0 stands for "no number"; that works because 0
 * is outside the range both of them accept.
 */
#include "plugin/controls/ControlSettings.h"

#include <cmath>

#include "plugin/controls/Controls.h"
#include "plugin/players/PlayerSettings.h"

namespace
{
// Nine digits always fit an int; a number with more is beyond every setting's range.
const std::size_t kMaxDigits = 9;

const nlohmann::json& member(const nlohmann::json& inSettings, const char* inName)
{
	// Static, because a reference to it is returned and must outlive the call; being null, it
	// fails every type check that follows.
	static const nlohmann::json kMissing;
	if (!inSettings.is_object())
		return kMissing;
	const auto found = inSettings.find(inName);
	return found != inSettings.end() ? *found : kMissing;
}

// The value as a whole number, or 0 for anything that is none.
long long wholeValue(const nlohmann::json& inValue)
{
	if (inValue.is_number_integer())
		return inValue.get<long long>();
	if (inValue.is_number_float())
	{
		const double number = inValue.get<double>();
		// Checked before the cast, since converting a double beyond the integer's range is
		// undefined: 7.0 gives 7, 7.5 and 1e10 give 0.
		if (!std::isfinite(number) || number != std::floor(number) || std::fabs(number) > 1e9)
			return 0;
		return static_cast<long long>(number);
	}
	if (!inValue.is_string())
		return 0;
	const std::string& text = inValue.get_ref<const std::string&>();
	// The length limit also keeps stoll from throwing on a number too large for it.
	if (text.empty() || text.size() > kMaxDigits || text.find_first_not_of("0123456789") != std::string::npos)
		return 0;
	return std::stoll(text);
}
}

int ControlSettings::wholeNumber(const nlohmann::json& inSettings, const char* inName, int inDefault, int inMax)
{
	const long long value = wholeValue(member(inSettings, inName));
	if (value < 1 || value > inMax)
		return inDefault;
	return static_cast<int>(value);
}

int ControlSettings::signedNumber(const nlohmann::json& inSettings, const char* inName, int inDefault, int inMax)
{
	const nlohmann::json& value = member(inSettings, inName);
	long long number = 0;
	// Only one minus is taken off: "-50" becomes "50" and then -50, while "--5" leaves "-5", which
	// is no whole number and ends as the default.
	if (value.is_string() && value.get_ref<const std::string&>().rfind('-', 0) == 0)
		number = -wholeValue(value.get_ref<const std::string&>().substr(1));
	else
		number = wholeValue(value);
	if (number == 0 || number > inMax || number < -static_cast<long long>(inMax))
		return inDefault;
	return static_cast<int>(number);
}

int ControlSettings::signedNumber(const nlohmann::json& inSettings, const ControlSetting& inSetting)
{
	return signedNumber(inSettings, inSetting.name, inSetting.fallback, inSetting.maximum);
}

int ControlSettings::wholeNumber(const nlohmann::json& inSettings, const ControlSetting& inSetting)
{
	return wholeNumber(inSettings, inSetting.name, inSetting.fallback, inSetting.maximum);
}

bool ControlSettings::flag(const nlohmann::json& inSettings, const char* inName)
{
	const nlohmann::json& value = member(inSettings, inName);
	return value.is_boolean() && value.get<bool>();
}

namespace
{
std::string textOf(const nlohmann::json& inValue, std::size_t inMaxLength)
{
	// Text that is too long is refused whole, not cut, as a shortened path or name would mean
	// something else.
	if (!inValue.is_string() || inValue.get_ref<const std::string&>().size() > inMaxLength)
		return {};
	return inValue.get<std::string>();
}
}

std::string ControlSettings::name(const nlohmann::json& inSettings, const char* inName)
{
	return textOf(member(inSettings, inName), kMaxNameLength);
}

std::string ControlSettings::media(const nlohmann::json& inSettings, const char* inName)
{
	return textOf(member(inSettings, inName), kMaxMediaLength);
}

std::string ControlSettings::player(const nlohmann::json& inSettings)
{
	// An id that fails the check becomes empty text, so the control falls back to the first
	// player.
	const std::string id = name(inSettings, "player");
	return PlayerSettings::isId(id) ? id : "";
}
