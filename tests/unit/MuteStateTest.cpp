#include <gtest/gtest.h>

#include "plugin/controls/MuteState.h"

TEST(MuteState, MuteRemembersTheVolumeAndUnmuteGivesItBack)
{
	MuteState mute;
	EXPECT_FALSE(mute.isMuted(200));
	EXPECT_EQ(mute.toggle(200), 0);
	mute.observe(200);  // an answer from before the mute: the memory stays
	mute.observe(0);
	EXPECT_TRUE(mute.isMuted(0));
	EXPECT_EQ(mute.toggle(0), 200);
	mute.observe(200);
	EXPECT_FALSE(mute.isMuted(200));
	// Unmuting forgot the volume: a volume of 0 set elsewhere unmutes to full volume.
	EXPECT_FALSE(mute.isMuted(0));
	EXPECT_EQ(mute.toggle(0), MuteState::kFullVolume);
}

TEST(MuteState, AVolumeChangedElsewhereDropsTheMemory)
{
	struct Case { const char* what; int elsewhere; int unmutesTo; };
	const Case cases[] = {
		{"raised elsewhere, then 0 again", 120, MuteState::kFullVolume},
		{"still muted", 0, 300},
		{"the remembered volume itself", 300, 300},
	};
	for (const Case& c : cases)
	{
		MuteState mute;
		EXPECT_EQ(mute.toggle(300), 0) << c.what;
		mute.observe(c.elsewhere);
		mute.observe(0);
		EXPECT_EQ(mute.toggle(0), c.unmutesTo) << c.what;
	}

	// While VLC plays at another volume, the key mutes again from that volume.
	MuteState mute;
	mute.toggle(300);
	mute.observe(120);
	EXPECT_FALSE(mute.isMuted(120));
	EXPECT_EQ(mute.toggle(120), 0);
	EXPECT_EQ(mute.toggle(0), 120);
}

TEST(MuteState, PerCentOfVlcsVolume)
{
	struct Case { int volume; int percent; };
	const Case cases[] = {{0, 0}, {256, 100}, {512, 200}, {128, 50}, {1, 0}, {2, 1}, {255, 100}, {-10, 0}, {2147483647, 838860800}};
	for (const Case& c : cases)
		EXPECT_EQ(MuteState::percent(c.volume), c.percent) << c.volume;
}
