/*
 * Checks how a delay in seconds becomes signed text and whole milliseconds, and how milliseconds
 * turn back into seconds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "plugin/controls/DelayText.h"

TEST(DelayText, ShowsTheDelayWithItsSignInHundredthsOrThousandths)
{
	struct Case
	{
		double seconds;
		const char* text;
	};
	// The third decimal appears only when the milliseconds need it: 300 ms gives "+0.30 s", 125 ms
	// gives "+0.125 s". 0.0004 rounds to 0 ms and so loses its sign, and values that are not
	// finite read as no delay.
	const Case cases[] = {
		{0, "0 s"},          {0.3, "+0.30 s"},     {-0.25, "-0.25 s"},     {1, "+1.00 s"},
		{-12.5, "-12.50 s"}, {0.125, "+0.125 s"},  {-0.005, "-0.005 s"},   {0.0004, "0 s"},
		{0.1 + 0.2, "+0.30 s"}, {std::nan(""), "0 s"}, {std::numeric_limits<double>::infinity(), "0 s"},
	};
	for (const Case& c : cases)
		EXPECT_EQ(DelayText::format(c.seconds), c.text) << c.seconds;
}

// VLC reports seconds as doubles: a step counts in whole milliseconds, so that 0.1 + 0.2 gives 0.3.
TEST(DelayText, CountsInWholeMilliseconds)
{
	EXPECT_EQ(DelayText::milliseconds(0.1 + 0.2), 300);
	// -99.6 ms rounds to the nearest, -100; cutting off the fraction would give -99.
	EXPECT_EQ(DelayText::milliseconds(-0.0996), -100);
	EXPECT_EQ(DelayText::milliseconds(std::nan("")), 0);
	EXPECT_EQ(DelayText::seconds(-250), -0.25);
}
