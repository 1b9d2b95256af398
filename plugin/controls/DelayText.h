#pragma once

#include <string>

// The subtitles' and the sound's delay as a key or a strip shows it, and as milliseconds for
// the steps that move it (VLC reports and takes seconds).
//
//     DelayText::format(0.3)       // "+0.30 s"
//     DelayText::format(-0.125)    // "-0.125 s": to the millisecond where hundredths do not tell
//     DelayText::format(0)         // "0 s"
//     DelayText::milliseconds(0.3) // 300
class DelayText
{
public:
	static std::string format(double inSeconds);
	// Rounded to the millisecond; a value that is no finite number counts as 0.
	static long long milliseconds(double inSeconds);
	// A delay of inMilliseconds in seconds, for VLC.
	static double seconds(long long inMilliseconds);
};
