#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "player/DecimalText.h"

TEST(DecimalText, RoundsTrimsAndKeepsThePoint)
{
	struct Case { double value; int decimals; const char* text; };
	const Case cases[] = {
		{1.0, 6, "1"},
		{1.5, 6, "1.5"},
		{0.03125, 6, "0.03125"},
		{1.0 / 3, 6, "0.333333"},
		{2.0 / 3, 2, "0.67"},
		{0.995, 2, "1"},      // rounding carries into the whole part
		{0.004, 2, "0"},
		{-0.004, 2, "0"},     // no "-0"
		{-1.25, 2, "-1.25"},
		{1.05, 0, "1"},
		{12.5, 0, "13"},
		{3.0, -4, "3"},       // below 0 decimals counts as 0
		{std::nan(""), 3, "0"},
		{std::numeric_limits<double>::infinity(), 3, "0"},
		{1e300, 2, "1000000000"},
	};
	for (const Case& c : cases)
		EXPECT_EQ(DecimalText::format(c.value, c.decimals), c.text) << c.value << " to " << c.decimals;
}
