#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "plugin/controls/RateLadder.h"

TEST(RateLadder, StepsLikeVlcsFasterAndSlower)
{
	struct Case { double rate; double faster; double slower; };
	const Case cases[] = {
		{1.0, 1.5, 2.0 / 3},
		{1.5, 2.0, 1.0},
		{2.0 / 3, 1.0, 0.5},
		// VLC reports its rates rounded: within a tenth counts as the step itself.
		{1.4999, 2.0, 1.0},
		{0.6667, 1.0, 0.5},
		{1.02, 1.5, 2.0 / 3},
		// Between steps, from the fine controls: to the neighbouring steps.
		{1.25, 1.5, 1.0},
		{5.0, 8.0, 4.0},
		// The ends stay where they are.
		{32.0, 32.0, 16.0},
		{1.0 / 32, 1.0 / 16, 1.0 / 32},
		// Nonsense counts as normal speed.
		{0.0, 1.5, 2.0 / 3},
		{-2.0, 1.5, 2.0 / 3},
		{std::nan(""), 1.5, 2.0 / 3},
	};
	for (const Case& c : cases)
	{
		EXPECT_DOUBLE_EQ(RateLadder::faster(c.rate), c.faster) << c.rate;
		EXPECT_DOUBLE_EQ(RateLadder::slower(c.rate), c.slower) << c.rate;
	}
	EXPECT_DOUBLE_EQ(RateLadder::normal(), 1.0);
}

TEST(RateLadder, EveryStepIsReachedGoingUpAndComingDown)
{
	const auto& steps = RateLadder::rates();
	double rate = steps.front();
	for (std::size_t i = 1; i < steps.size(); ++i)
		EXPECT_DOUBLE_EQ(rate = RateLadder::faster(rate), steps[i]);
	for (std::size_t i = steps.size() - 1; i > 0; --i)
		EXPECT_DOUBLE_EQ(rate = RateLadder::slower(rate), steps[i - 1]);
}

TEST(RateLadder, TitlesWithTwoDecimalsAtMostAndAMultiplicationSign)
{
	struct Case { double rate; const char* title; };
	const Case cases[] = {
		{1.0, "1\xC3\x97"}, {1.25, "1.25\xC3\x97"}, {1.5, "1.5\xC3\x97"}, {2.0 / 3, "0.67\xC3\x97"},
		{1.0 / 32, "0.03\xC3\x97"}, {32, "32\xC3\x97"}, {1.1000000238418579, "1.1\xC3\x97"},
	};
	for (const Case& c : cases)
		EXPECT_EQ(RateLadder::title(c.rate), c.title) << c.rate;
}
