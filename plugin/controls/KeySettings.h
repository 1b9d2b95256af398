#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "player/VlcHotkeys.h"
#include "plugin/controls/TimeText.h"

// Which way a speed key moves VLC's playback rate.
enum class SpeedStep
{
	Slower,
	Faster,
	Normal,
};

// What a press of a play or pause key does: toggle, as VLC's pause command does, or only play
// or only pause whatever VLC does now (for multi-actions).
enum class PressMode
{
	Toggle,
	Play,
	Pause,
};

// The settings of one key, read from the action settings that the Stream Deck application
// keeps for it (the "settings" of its events), with the default for every value that is
// missing or of no use. The settings page writes the same names.
//
//     const KeySettings settings = KeySettings::read(payload["settings"]);
//     client.sendSeek(-settings.seekSeconds, result);            // a seek-back key
//     json stored = KeySettings::withTimeMode(payload["settings"], TimeMode::Total);
//
// | name       | values                                  | default    | keys            |
// |------------|-----------------------------------------|------------|-----------------|
// | "seconds"  | whole seconds 1 to 3600, number or text | 10         | seek keys       |
// | "show"     | "elapsed", "remaining", "total"         | "elapsed"  | time key        |
// | "step"     | "slower", "faster", "normal"            | "faster"   | speed key       |
// | "step"     | VLC's volume units 1 to 256 (256: 100 %) | 10        | volume keys     |
// | "hotkey"   | one of VLC's hotkey names               | "snapshot" | hotkey key      |
// | "coverArt", "scroll", "artist" | true or false       | false      | title key       |
// | "pressMode" | "toggle", "play", "pause"              | "toggle"   | play, pause     |
// | "media"    | a file's path or a URL (up to 4 KiB)    | none       | open key        |
// | "name"     | the key's title                         | none       | open key        |
// | "enqueue"  | true or false: add instead of playing   | false      | open key        |
// | "position" | whole number 1 to 99999                 | 1          | playlist item   |
// | "match"    | a text of the item's name (wins over the position) | none | playlist item |
// | "delayStep" | milliseconds -10000 to 10000 but 0, number or text (negative: earlier) | 100 | delay keys |
// | "reset"    | true or false: set the delay to 0 instead | false | delay keys    |
// | "direction" | "next", "previous"                     | "next"     | chapter key     |
// | "browse"   | "chapters", "titles" (of a disc)        | "chapters" | chapter key     |
// | "ratio"    | one of VlcAspectRatios, "default", "cycle" | "cycle" | aspect ratio key |
// | "subtitle" | true or false: add as a subtitle of what plays | false | open key   |
// | "preset"   | "onoff", or a preset's id "0" to "17"   | "onoff"    | equalizer key   |
// | "repeat"   | true or false: repeat while held        | false      | rows that repeat (KeyRow::repeats) |
// | "held"     | {"action": a key's action identifier, "settings": its settings} | none | any key |
class KeySettings
{
public:
	int seekSeconds = kDefaultSeekSeconds;
	int volumeStep = kDefaultVolumeStep;
	TimeMode timeMode = TimeMode::Elapsed;
	SpeedStep speedStep = SpeedStep::Faster;
	VlcHotkey hotkey = VlcHotkey::Snapshot;
	bool coverArt = false;
	bool scroll = false;
	bool artist = false;
	PressMode pressMode = PressMode::Toggle;
	std::string media;
	std::string mediaName;
	bool enqueue = false;
	int position = kDefaultPosition;
	std::string match;
	int delayStep = kDefaultDelayStep;
	bool reset = false;
	bool previous = false;    // "direction": "previous"
	bool titles = false;      // "browse": "titles"
	std::string ratio = kCycle;  // "cycle", "default" or one of VlcAspectRatios
	bool addSubtitle = false;
	// The equalizer key's preset, or kEqualizerOnOff for a key that turns it on and off.
	int equalizerPreset = kEqualizerOnOff;
	bool repeat = false;
	// The action that a hold of the key runs (HeldKeys), or empty text for none.
	std::string heldAction;

	static KeySettings read(const nlohmann::json& inSettings);

	// The settings with "show" set to the mode's name; every other member stays as it was.
	// A value that is no object counts as empty settings.
	static nlohmann::json withTimeMode(const nlohmann::json& inSettings, TimeMode inMode);
	static std::string timeModeName(TimeMode inMode);
	// The mode that follows in a time key's cycle: elapsed, remaining, total, elapsed.
	static TimeMode nextTimeMode(TimeMode inMode);

	static constexpr int kDefaultSeekSeconds = 10;
	// What one press of a volume key adds or takes, in VLC's units (256 is 100 %).
	static constexpr int kDefaultVolumeStep = 10;
	static constexpr int kMaxVolumeStep = 256;
	static constexpr int kMaxSeekSeconds = 3600;
	static constexpr int kDefaultPosition = 1;
	static constexpr int kMaxPosition = 99999;
	static constexpr int kDefaultDelayStep = 100;  // milliseconds
	static constexpr int kMaxDelayStep = 10000;
	static constexpr const char* kCycle = "cycle";
	static constexpr int kEqualizerOnOff = -1;

	// The "held" setting's action and its own settings (an empty object for none); the
	// settings of a key that has no hold action, or an action that is no text, give empty
	// text.
	static std::string heldActionOf(const nlohmann::json& inSettings);
	static nlohmann::json heldSettingsOf(const nlohmann::json& inSettings);
};
