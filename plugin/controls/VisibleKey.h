#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "plugin/controls/KeySettings.h"

// A visible key, as the keys' rows see it: what it reads of its settings (never the settings
// themselves, which the host may make as large as its frames). What it shows, the deck output
// remembers.
//
//     VisibleKey key;
//     key.action = "com.brisko.vlc.time";
//     key.values = KeySettings::read(payload["settings"]);
struct VisibleKey
{
	std::string action;
	KeySettings values;
	// The time mode a press stored, until the application's events carry it: a press that
	// comes before then still carries the mode before.
	std::optional<std::string> storedShow;
	// A scrolling title: the text that scrolls and how far it has moved.
	std::string scrolled;
	std::uint64_t scrollTick = 0;
};
