#pragma once

#include <string>
#include <vector>

// The aspect ratios that VLC 3's web interface takes ("aspectratio&val="), in VLC's order, each
// with the name a key shows; any other value would be kept by VLC as a ratio it cannot use.
// "default" gives the video its own ratio back.
//
//     VlcAspectRatios::isValid("16:9");       // true; "default" too, "17:9" not
//     VlcAspectRatios::next("16:9");          // "16:10": the cycle, "default" after the last
//     VlcAspectRatios::label("221:100");      // "2.21:1"
class VlcAspectRatios
{
public:
	struct Ratio
	{
		const char* value;  // as VLC names it
		const char* label;  // as a key shows it
	};
	static constexpr const char* kDefault = "default";

	static const std::vector<Ratio>& all();
	// One of all(), or kDefault.
	static bool isValid(const std::string& inValue);
	// The ratio after inValue in all(): the first after kDefault or a value VLC does not
	// take, kDefault after the last.
	static std::string next(const std::string& inValue);
	// The key's text for a ratio of all(); inValue itself for any other.
	static std::string label(const std::string& inValue);
};
