#include "plugin/controls/KeySettings.h"

#include <cstddef>

#include "plugin/controls/ControlSettings.h"

namespace
{
// A setting's value by its name, as the settings page writes it.
template <typename Value>
struct Named
{
	const char* name;
	Value value;
};

const Named<SpeedStep> kSpeedSteps[] = {
	{"slower", SpeedStep::Slower},
	{"faster", SpeedStep::Faster},
	{"normal", SpeedStep::Normal},
};

const Named<PressMode> kPressModes[] = {
	{"toggle", PressMode::Toggle},
	{"play", PressMode::Play},
	{"pause", PressMode::Pause},
};

// Sets ioValue to the value that the setting names; leaves it for a name of none.
template <typename Value, std::size_t Count>
void readNamed(const nlohmann::json& inSettings, const char* inSetting, const Named<Value> (&inTable)[Count],
               Value& ioValue)
{
	const std::string name = ControlSettings::name(inSettings, inSetting);
	for (const Named<Value>& entry : inTable)
		if (name == entry.name)
			ioValue = entry.value;
}
}

KeySettings KeySettings::read(const nlohmann::json& inSettings)
{
	KeySettings settings;
	settings.seekSeconds = ControlSettings::wholeNumber(inSettings, "seconds", kDefaultSeekSeconds, kMaxSeekSeconds);
	TimeText::modeFromName(ControlSettings::name(inSettings, "show"), settings.timeMode);
	readNamed(inSettings, "step", kSpeedSteps, settings.speedStep);
	settings.volumeStep = ControlSettings::wholeNumber(inSettings, "step", kDefaultVolumeStep, kMaxVolumeStep);
	VlcHotkeys::fromName(ControlSettings::name(inSettings, "hotkey"), settings.hotkey);
	settings.coverArt = ControlSettings::flag(inSettings, "coverArt");
	settings.scroll = ControlSettings::flag(inSettings, "scroll");
	settings.artist = ControlSettings::flag(inSettings, "artist");
	readNamed(inSettings, "pressMode", kPressModes, settings.pressMode);
	settings.media = ControlSettings::media(inSettings, "media");
	settings.mediaName = ControlSettings::name(inSettings, "name");
	settings.enqueue = ControlSettings::flag(inSettings, "enqueue");
	settings.position = ControlSettings::wholeNumber(inSettings, "position", kDefaultPosition, kMaxPosition);
	settings.match = ControlSettings::name(inSettings, "match");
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
