#include "plugin/Controls.h"

#include "plugin/DialActions.h"
#include "plugin/KeySettings.h"

namespace
{
using namespace ControlIds;
using Kind = SettingKind;

const ControlSetting kSeekSeconds{"seconds", Kind::WholeNumber, KeySettings::kDefaultSeekSeconds,
                                  KeySettings::kMaxSeekSeconds};
const ControlSetting kDialSeconds{"seconds", Kind::WholeNumber, DialActions::kDefaultSeekStep,
                                  DialActions::kMaxSeekStep};
const ControlSetting kVolumeDialStep{"step", Kind::WholeNumber, DialActions::kDefaultVolumeStep,
                                     DialActions::kMaxVolumeStep};

const ControlSetting kPressMode{"pressMode", Kind::Name, 0, 0};

const std::vector<Control> kControls = {
	{kPlay, "play", false, "play", {kPressMode}},
	{kPause, "pause", false, "pause", {kPressMode}},
	{kPlayPause, "playpause", false, "play/pause", {}},
	{kNext, "next", false, "next", {}},
	{kPrevious, "prev", false, "previous", {}},
	{kVolumeUp, "volumeup", false, "volume up", {}},
	{kVolumeDown, "volumedown", false, "volume down", {}},
	{kTitle, "title", false, "title",
	 {{"coverArt", Kind::Flag, 0, 0}, {"scroll", Kind::Flag, 0, 0}, {"artist", Kind::Flag, 0, 0}}},
	{kStop, "stop", false, "stop", {}},
	{kMute, "mute", false, "mute", {}},
	{kSeekBack, "seekback", false, "seek back", {kSeekSeconds}},
	{kSeekForward, "seekforward", false, "seek forward", {kSeekSeconds}},
	{kTime, "time", false, "time", {{"show", Kind::Name, 0, 0}}},
	{kLoop, "loop", false, "loop", {}},
	{kRepeat, "repeat", false, "repeat", {}},
	{kShuffle, "shuffle", false, "shuffle", {}},
	{kFullscreen, "fullscreen", false, "fullscreen", {}},
	{kSpeed, "speed", false, "speed", {{"step", Kind::Name, 0, 0}}},
	{kHotkey, "hotkey", false, "hotkey", {{"hotkey", Kind::Name, 0, 0}}},
	{kVolumeDial, "volumedial", true, "volume dial", {kVolumeDialStep}},
	{kSeekDial, "seekdial", true, "seek dial", {kDialSeconds}},
};
}

const std::vector<Control>& Controls::all()
{
	return kControls;
}

const Control* Controls::find(const std::string& inAction)
{
	for (const Control& control : kControls)
		if (inAction == control.action)
			return &control;
	return nullptr;
}

std::vector<ControlSetting> Controls::settingsOf(const std::string& inAction)
{
	const Control* control = find(inAction);
	return control != nullptr ? control->settings : std::vector<ControlSetting>();
}
