#pragma once

#include <string>

// Decimal numbers as text, always with a point, whatever the process's locale says.
//
//     DecimalText::format(1.5, 6)      // "1.5"
//     DecimalText::format(1.0 / 3, 2)  // "0.33"
//     DecimalText::wholeNumber("42")     // 42
class DecimalText
{
public:
	// Rounds to at most inMaxDecimals places (0 to 9) and leaves out trailing zeros. A value
	// that is not a finite number gives "0"; magnitudes are capped at one billion.
	static std::string format(double inValue, int inMaxDecimals);
	// The value of one to nine decimal digits and nothing else ("12"); -1 for any other text.
	static int wholeNumber(const std::string& inText);
};
