#include <gtest/gtest.h>

#include <utility>

#include "player/MemoryBudget.h"
#include "player/VlcPlaylist.h"

// Shares come out of one budget until it is spent; each goes back whole when it ends, or in part
// when it shrinks, and a share that moves is given back once.
TEST(MemoryBudget, SharesComeOutOfOneBudgetAndGoBackOnce)
{
	MemoryBudget budget(100);
	MemoryBudget::Share first = budget.take(60);
	ASSERT_TRUE(first);
	EXPECT_FALSE(budget.take(41)) << "more than is left";
	{
		MemoryBudget::Share second = budget.take(40);
		ASSERT_TRUE(second);
		EXPECT_EQ(budget.taken(), 100u);
		EXPECT_FALSE(budget.take(1));
	}
	EXPECT_EQ(budget.taken(), 60u);

	first.shrinkTo(10);
	first.shrinkTo(50);  // never grows
	EXPECT_EQ(first.bytes(), 10u);
	EXPECT_EQ(budget.taken(), 10u);

	MemoryBudget::Share moved = std::move(first);
	EXPECT_FALSE(first);
	EXPECT_EQ(budget.taken(), 10u);
	moved = budget.take(90);
	EXPECT_EQ(budget.taken(), 90u) << "the share replaced went back";
	moved = MemoryBudget::Share();
	EXPECT_EQ(budget.taken(), 0u);
}

// A kept playlist holds its share while any copy of it is kept.
TEST(MemoryBudget, AKeptPlaylistHoldsItsShareUntilItsLastCopyGoes)
{
	MemoryBudget budget(100);
	{
		VlcPlaylist kept;
		kept.hold(budget.take(30));
		VlcPlaylist copy = kept;
		kept = VlcPlaylist();
		EXPECT_EQ(budget.taken(), 30u);
	}
	EXPECT_EQ(budget.taken(), 0u);
}
