/*
 * Works out mute volumes from one remembered value, which a mute sets and an unmute or an
 * unexplained volume clears.
 */
#include "plugin/controls/MuteState.h"

int MuteState::toggle(int inCurrentVolume)
{
	if (inCurrentVolume > 0)
	{
		mRemembered = inCurrentVolume;
		return 0;
	}
	const int restored = mRemembered > 0 ? mRemembered : kFullVolume;
	mRemembered = 0;
	return restored;
}

void MuteState::observe(int inVolume)
{
	if (inVolume != 0 && inVolume != mRemembered)
		mRemembered = 0;
}

bool MuteState::isMuted(int inCurrentVolume) const
{
	return mRemembered > 0 && inCurrentVolume == 0;
}

int MuteState::percent(int inVlcVolume)
{
	if (inVlcVolume <= 0)
		return 0;
	// Adding half of 256 rounds to the nearest: 130 gives 13128 / 256, so 51, not 50.
	return static_cast<int>((static_cast<long long>(inVlcVolume) * 100 + kFullVolume / 2) / kFullVolume);
}
