#pragma once

#include <string>

// What a time key shows: the time played, the time left, or the item's whole length.
enum class TimeMode
{
	Elapsed,
	Remaining,
	Total,
};

// Playback times as key text: "m:ss" below an hour, "h:mm:ss" from an hour on.
//
//     TimeText::format(75)                                // "1:15"
//     TimeText::forMode(TimeMode::Remaining, 61.2, 245)   // "-3:04"
//     TimeText::forMode(TimeMode::Total, 12, 0)           // "--:--", a live stream
class TimeText
{
public:
	// Whole seconds, rounded down; a negative or non-finite time counts as 0.
	static std::string format(double inSeconds);
	// The text for a mode. The time left is rounded up, so it reaches "-0:00" only at the end.
	// An item without a length (a live stream, length 0 or below) shows its elapsed time, and
	// kUnknown for the other two modes.
	static std::string forMode(TimeMode inMode, double inTime, double inLength);
	// The mode named by a setting: "elapsed", "remaining" or "total"; false for any other text.
	static bool modeFromName(const std::string& inName, TimeMode& outMode);

	static constexpr const char* kUnknown = "--:--";
};
