#include "plugin/KeySettings.h"

#include "plugin/ControlSettings.h"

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

struct PressModeName
{
	const char* name;
	PressMode mode;
};

const PressModeName kPressModes[] = {
	{"toggle", PressMode::Toggle},
	{"play", PressMode::Play},
	{"pause", PressMode::Pause},
};
}

KeySettings KeySettings::read(const nlohmann::json& inSettings)
{
	KeySettings settings;
	settings.seekSeconds = ControlSettings::wholeNumber(inSettings, "seconds", kDefaultSeekSeconds, kMaxSeekSeconds);
	TimeText::modeFromName(ControlSettings::name(inSettings, "show"), settings.timeMode);
	const std::string step = ControlSettings::name(inSettings, "step");
	for (const SpeedStepName& entry : kSpeedSteps)
		if (step == entry.name)
			settings.speedStep = entry.step;
	VlcHotkeys::fromName(ControlSettings::name(inSettings, "hotkey"), settings.hotkey);
	settings.coverArt = ControlSettings::flag(inSettings, "coverArt");
	settings.scroll = ControlSettings::flag(inSettings, "scroll");
	settings.artist = ControlSettings::flag(inSettings, "artist");
	const std::string pressMode = ControlSettings::name(inSettings, "pressMode");
	for (const PressModeName& entry : kPressModes)
		if (pressMode == entry.name)
			settings.pressMode = entry.mode;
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
