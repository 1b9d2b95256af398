/*
 * Turns seconds into key text in two stages: the callers choose the value and round it, then
 * formatWhole limits it and splits it into fields.
 */
#include "plugin/controls/TimeText.h"

#include <cmath>

namespace
{
// Longer than any real item; keeps the arithmetic in range for absurd documents.
constexpr double kLongestTime = 1e7;

std::string twoDigits(long long inValue)
{
	return (inValue < 10 ? "0" : "") + std::to_string(inValue);
}

std::string formatWhole(double inSeconds)
{
	// Limited before the cast, because converting a double that is out of range for the integer is
	// undefined. The longest text is therefore "2777:46:40".
	const double clamped = std::isfinite(inSeconds) ? std::fmin(std::fmax(inSeconds, 0.0), kLongestTime) : 0.0;
	const long long total = static_cast<long long>(clamped);
	const long long hours = total / 3600;
	const long long minutes = total / 60 % 60;
	const long long seconds = total % 60;
	if (hours == 0)
		return std::to_string(minutes) + ":" + twoDigits(seconds);
	return std::to_string(hours) + ":" + twoDigits(minutes) + ":" + twoDigits(seconds);
}
}

std::string TimeText::format(double inSeconds)
{
	return formatWhole(std::floor(inSeconds));
}

std::string TimeText::forMode(TimeMode inMode, double inTime, double inLength)
{
	// Negated so that a NaN length counts as live too.
	const bool live = !(inLength > 0);
	switch (inMode)
	{
	case TimeMode::Remaining:
		// A time past the length makes the difference negative, which formatWhole turns into 0.
		return live ? kUnknown : "-" + formatWhole(std::ceil(inLength - std::fmax(inTime, 0.0)));
	case TimeMode::Total:
		return live ? kUnknown : format(inLength);
	case TimeMode::Elapsed:
		break;
	}
	return format(inTime);
}

bool TimeText::modeFromName(const std::string& inName, TimeMode& outMode)
{
	struct Entry { const char* name; TimeMode mode; };
	static const Entry kModes[] = {
		{"elapsed", TimeMode::Elapsed}, {"remaining", TimeMode::Remaining}, {"total", TimeMode::Total}};
	for (const Entry& entry : kModes)
		if (inName == entry.name)
		{
			// Written only on a match, so a caller's default survives an unknown name.
			outMode = entry.mode;
			return true;
		}
	return false;
}
