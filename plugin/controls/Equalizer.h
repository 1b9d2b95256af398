#pragma once

#include <chrono>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "player/VlcEqualizer.h"

class VlcConnectionManager;

// What the equalizer key and dial share: the requests that turn VLC's equalizer on or off, set
// one of its presets and move its preamp, and a preset's name as the controls show it.
//
//     request = Equalizer::setPreset(13, status.equalizer().on());  // "enableeq&val=1", "setpreset&val=13"
//     request = Equalizer::preamp(3.5);                              // "preamp&val=3.5"
//     Equalizer::presetLabel(13);                                    // "Rock", in the application's language
class Equalizer
{
public:
	using Request = std::function<bool(const VlcConnectionManager&, nlohmann::json&)>;

	static Request turn(bool inOn);
	// Sets the preset, turning the equalizer on first when it was off. VLC 3 takes a preset
	// only from an equalizer that it has turned on once before in the same run: when its answer
	// does not show the preset's bands, the equalizer goes off and on again and the preset is
	// set once more.
	static Request setPreset(int inPresetId, bool inWasOn);
	// After that, the status is read again up to this many times, this far apart, until it
	// shows the preset, which is set again after each look that does not.
	static constexpr int kPresetLooks = 10;
	static constexpr std::chrono::milliseconds kPresetLookPause{100};
	static Request preamp(double inDecibels);
	// The preamp a turn of inTicks dB gives from inFrom, within VLC's range.
	static double preampAfter(double inFrom, int inTicks);

	// The preset's name in the application's language ("equalizer.preset.<id>"), else VLC's.
	static std::string presetLabel(int inPresetId);
	// "+3.5 dB", "0 dB", "-12 dB".
	static std::string decibels(double inValue);
	// What the equalizer's strip says, in the application's language, else in English: its name,
	// "Preamp", "Off", and "Custom" for bands of no preset.
	static std::string name();
	static std::string preampText();
	static std::string offText();
	static std::string customText();
};
