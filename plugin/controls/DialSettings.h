#pragma once

#include <nlohmann/json.hpp>

#include "player/VlcTracks.h"

// What a dial reads of its settings (the "settings" of its events), through ControlSettings as
// every control does, with the default for a value that is missing or of no use. The settings
// page writes the same names. What a tick is worth is read from each turn's own event.
//
//     const DialSettings settings = DialSettings::read(payload["settings"]);
//     settings.tracks;  // VlcTrackType::Subtitle for {"tracks": "subtitles"}
//
// | name     | values                | default | dials      |
// |----------|-----------------------|---------|------------|
// | "tracks" | "audio", "subtitles"  | "audio" | track dial |
// | "delay"  | "subtitles", "audio"  | "subtitles" | delay dial |
// | "browse" | "chapters", "titles"  | "chapters" | chapter dial |
// | "turns"  | "presets", "preamp"   | "presets" | equalizer dial |
struct DialSettings
{
	VlcTrackType tracks = VlcTrackType::Audio;
	bool audioDelay = false;  // "delay": "audio"
	bool titles = false;      // "browse": "titles"
	// The equalizer dial's turns move the preamp, not through the presets.
	bool turnsPreamp = false;

	static DialSettings read(const nlohmann::json& inSettings);
};
