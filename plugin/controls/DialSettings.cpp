/*
 * Turns four text settings of a dial into typed fields by exact comparison: only the one
 * non-default word of each setting changes its field, and any other text leaves the default.
 */
#include "plugin/controls/DialSettings.h"

#include "plugin/controls/ControlSettings.h"

DialSettings DialSettings::read(const nlohmann::json& inSettings)
{
	DialSettings settings;
	if (ControlSettings::name(inSettings, "tracks") == "subtitles")
		settings.tracks = VlcTrackType::Subtitle;
	settings.audioDelay = ControlSettings::name(inSettings, "delay") == "audio";
	settings.titles = ControlSettings::name(inSettings, "browse") == "titles";
	settings.turnsPreamp = ControlSettings::name(inSettings, "turns") == "preamp";
	return settings;
}
