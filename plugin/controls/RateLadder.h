#pragma once

#include <string>
#include <vector>

// VLC's own steps of playback rate, the ones its "faster" and "slower" take, from 1/32 to 32
// times the normal speed.
//
//     RateLadder::faster(1.0)   // 1.5
//     RateLadder::slower(1.0)   // 2/3
//     RateLadder::title(1.25)   // "1.25×"
class RateLadder
{
public:
	static const std::vector<double>& rates();

	// The next step up or down from a rate, found as VLC finds it: a rate within a tenth of a
	// step counts as that step, so a rate that VLC rounded still moves on. At either end the
	// rate stays. A rate that is not a positive number counts as normal speed.
	static double faster(double inRate);
	static double slower(double inRate);
	static double normal() { return 1.0; }

	// The rate with at most two decimals and a multiplication sign: "1×", "0.5×", "0.67×".
	static std::string title(double inRate);
};
