/*
 * Turns a key's stored JSON settings into a KeySettings value, and writes a changed time mode back
 * into such JSON. Reading starts from the member defaults and fills the fields one after another
 * without asking what kind of key they are for, so one name can be read in two ways. The action of
 * a hold lands in the result as text, while that action's own settings are fetched separately from
 * the same JSON. Nothing is kept between calls.
 */
#include "plugin/controls/KeySettings.h"

#include <cstddef>

#include "common/EPLJSONUtils.h"
#include "player/DecimalText.h"
#include "player/VlcAspectRatios.h"
#include "player/VlcEqualizer.h"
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
	// Speed and volume keys share the name "step": a volume key's "20" matches no speed name, so
	// speedStep stays Faster above, and the number is taken here.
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
	settings.delayStep = ControlSettings::signedNumber(inSettings, "delayStep", kDefaultDelayStep, kMaxDelayStep);
	settings.reset = ControlSettings::flag(inSettings, "reset");
	settings.previous = ControlSettings::name(inSettings, "direction") == "previous";
	settings.titles = ControlSettings::name(inSettings, "browse") == "titles";
	const std::string ratio = ControlSettings::name(inSettings, "ratio");
	// A ratio that is not accepted leaves the member at "cycle".
	if (VlcAspectRatios::isValid(ratio))
		settings.ratio = ratio;
	settings.addSubtitle = ControlSettings::flag(inSettings, "subtitle");
	const std::string preset = ControlSettings::name(inSettings, "preset");
	const int presetId = DecimalText::wholeNumber(preset);
	// Comparing the number's own text with the setting admits only the plain spelling: "7" gives
	// preset 7, while "07" and "onoff" equal no number's text and leave kEqualizerOnOff.
	if (VlcEqualizer::isPreset(presetId) && std::to_string(presetId) == preset)
		settings.equalizerPreset = presetId;
	settings.repeat = ControlSettings::flag(inSettings, "repeat");
	settings.heldAction = heldActionOf(inSettings);
	return settings;
}

std::string KeySettings::heldActionOf(const nlohmann::json& inSettings)
{
	return ControlSettings::name(EPLJSONUtils::GetMemberByName(inSettings, "held"), "action");
}

nlohmann::json KeySettings::heldSettingsOf(const nlohmann::json& inSettings)
{
	const nlohmann::json& settings =
	    EPLJSONUtils::GetMemberByName(EPLJSONUtils::GetMemberByName(inSettings, "held"), "settings");
	// The caller gets a copy that is an object in either case, so it can be read like any key's
	// settings.
	return settings.is_object() ? settings : nlohmann::json::object();
}

nlohmann::json KeySettings::withTimeMode(const nlohmann::json& inSettings, TimeMode inMode)
{
	// The change is made on a copy, so the caller's JSON stays as it was. Anything but an object
	// is replaced first, because operator[] with a text key throws on an array, a number or a
	// text.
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
	// Elapsed leaves the switch for the return below, which also names a value outside the enum.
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
