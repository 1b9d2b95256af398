#include "player/DecimalText.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kLargestMagnitude = 1e9;
}

std::string DecimalText::format(double inValue, int inMaxDecimals)
{
	if (!std::isfinite(inValue))
		return "0";
	const int decimals = std::clamp(inMaxDecimals, 0, 9);
	long long scale = 1;
	for (int i = 0; i < decimals; ++i)
		scale *= 10;

	const double magnitude = std::min(std::fabs(inValue), kLargestMagnitude);
	const long long scaled = std::llround(magnitude * static_cast<double>(scale));
	std::string text = (inValue < 0 && scaled != 0) ? "-" : "";
	text += std::to_string(scaled / scale);

	if (decimals == 0)
		return text;
	std::string fraction = std::to_string(scaled % scale);
	fraction.insert(0, static_cast<std::size_t>(decimals) - fraction.size(), '0');
	while (!fraction.empty() && fraction.back() == '0')
		fraction.pop_back();
	if (!fraction.empty())
		text += "." + fraction;
	return text;
}

int DecimalText::wholeNumber(const std::string& inText)
{
	if (inText.empty() || inText.size() > 9)
		return -1;
	int value = 0;
	for (const char digit : inText)
	{
		if (digit < '0' || digit > '9')
			return -1;
		value = value * 10 + (digit - '0');
	}
	return value;
}
