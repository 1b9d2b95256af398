/*
 * Turns a delay between seconds and whole milliseconds, and into signed text built from the
 * milliseconds.
 */
#include "plugin/controls/DelayText.h"

#include <cmath>

#include "player/DecimalText.h"

long long DelayText::milliseconds(double inSeconds)
{
	// Past 1e9 s counts as 0 too, so llround's result fits.
	if (!std::isfinite(inSeconds) || std::fabs(inSeconds) > 1e9)
		return 0;
	return std::llround(inSeconds * 1000);
}

double DelayText::seconds(long long inMilliseconds)
{
	return static_cast<double>(inMilliseconds) / 1000;
}

std::string DelayText::format(double inSeconds)
{
	const long long ms = milliseconds(inSeconds);
	if (ms == 0)
		return "0 s";
	const long long size = ms < 0 ? -ms : ms;
	// Hundredths, as a step of 10 ms or more moves it; thousandths for a finer step.
	std::string digits = std::to_string(size / 1000) + ".";
	const long long fraction = size % 1000;
	// Pads to three digits: 50 ms gives "050", cut to "05", so 0.05 s reads "+0.05 s".
	const std::string thousandths = std::string(fraction < 100 ? (fraction < 10 ? 2 : 1) : 0, '0') + std::to_string(fraction);
	digits += fraction % 10 == 0 ? thousandths.substr(0, 2) : thousandths;
	return (ms < 0 ? "-" : "+") + digits + " s";
}
