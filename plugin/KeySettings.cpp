#include "plugin/KeySettings.h"

#include <cmath>

#include "host/EPLJSONUtils.h"

namespace
{
struct SpeedStepName
{
	const char* name;
	SpeedStep step;
};

const SpeedStepName kSpeedSteps[] = {
	{"slower", SpeedStep::Slower},
	{"faster", SpeedStep::Faster},
	{"normal", SpeedStep::Normal},
};

// Whole seconds within the range, given as a number or as decimal digits; 0 for anything else.
int readSeekSeconds(const nlohmann::json& inValue)
{
	double seconds = 0;
	if (inValue.is_number())
		seconds = inValue.get<double>();
	else if (inValue.is_string())
	{
		const std::string text = inValue.get<std::string>();
		if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos)
			return 0;
		seconds = std::stoi(text);
	}
	if (!std::isfinite(seconds) || seconds != std::floor(seconds) || seconds < 1 ||
	    seconds > KeySettings::kMaxSeekSeconds)
		return 0;
	return static_cast<int>(seconds);
}

bool flag(const nlohmann::json& inSettings, const char* inName)
{
	const nlohmann::json& value = EPLJSONUtils::GetMemberByName(inSettings, inName);
	return value.is_boolean() && value.get<bool>();
}
}

KeySettings KeySettings::read(const nlohmann::json& inSettings)
{
	KeySettings settings;
	if (const int seconds = readSeekSeconds(EPLJSONUtils::GetMemberByName(inSettings, "seconds")))
		settings.seekSeconds = seconds;
	TimeText::modeFromName(EPLJSONUtils::GetStringByName(inSettings, "show", ""), settings.timeMode);
	const std::string step = EPLJSONUtils::GetStringByName(inSettings, "step", "");
	for (const SpeedStepName& entry : kSpeedSteps)
		if (step == entry.name)
			settings.speedStep = entry.step;
	VlcHotkeys::fromName(EPLJSONUtils::GetStringByName(inSettings, "hotkey", ""), settings.hotkey);
	settings.coverArt = flag(inSettings, "coverArt");
	settings.scroll = flag(inSettings, "scroll");
	settings.artist = flag(inSettings, "artist");
	return settings;
}

nlohmann::json KeySettings::withTimeMode(const nlohmann::json& inSettings, TimeMode inMode)
{
	nlohmann::json settings = inSettings.is_object() ? inSettings : nlohmann::json::object();
	settings["show"] = timeModeName(inMode);
	return settings;
}

std::string KeySettings::timeModeName(TimeMode inMode)
{
	switch (inMode)
	{
	case TimeMode::Remaining:
		return "remaining";
	case TimeMode::Total:
		return "total";
	case TimeMode::Elapsed:
		break;
	}
	return "elapsed";
}

TimeMode KeySettings::nextTimeMode(TimeMode inMode)
{
	switch (inMode)
	{
	case TimeMode::Elapsed:
		return TimeMode::Remaining;
	case TimeMode::Remaining:
		return TimeMode::Total;
	case TimeMode::Total:
		break;
	}
	return TimeMode::Elapsed;
}
