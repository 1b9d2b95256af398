/*
 * Finds the neighbour of a rate by scanning rates() from the slowest up, so both searches depend
 * on that list staying in ascending order.
 */
#include "plugin/controls/RateLadder.h"

#include <cmath>

#include "player/DecimalText.h"

namespace
{
double usable(double inRate)
{
	return std::isfinite(inRate) && inRate > 0 ? inRate : 1.0;
}
}

const std::vector<double>& RateLadder::rates()
{
	// VLC lists 1/64 and 64 as well, but its input holds the rate between 1/32 and 32.
	static const std::vector<double> kRates = {
		1.0 / 32, 1.0 / 16, 1.0 / 8, 1.0 / 4, 1.0 / 3, 1.0 / 2, 2.0 / 3,
		1.0,
		3.0 / 2, 2.0, 3.0, 4.0, 8.0, 16.0, 32.0,
	};
	return kRates;
}

double RateLadder::faster(double inRate)
{
	const double rate = usable(inRate);
	// From 0.67 the bar is 0.737, which passes over 2/3 and gives 1.0.
	for (const double step : rates())
		if (rate * 1.1 < step)
			return step;
	return rate;
}

double RateLadder::slower(double inRate)
{
	const double rate = usable(inRate);
	const std::vector<double>& steps = rates();
	// From 0.67 the bar is 0.603, first reached by 2/3, so the step before it, 1/2, is returned.
	for (std::size_t i = 1; i < steps.size(); ++i)
		if (rate * 0.9 <= steps[i])
			return steps[i - 1];
	return rate;
}

std::string RateLadder::title(double inRate)
{
	return DecimalText::format(inRate, 2) + "\xC3\x97";
}
