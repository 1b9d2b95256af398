#pragma once

// Muting for a VLC whose web interface reports no mute state: a mute sets the volume to 0 and
// remembers the volume it had, an unmute gives that volume back. A volume that changes
// elsewhere in the meantime (VLC's own window, another key) makes the memory stale, and it is
// dropped.
//
//     MuteState mute;
//     client.sendVolume(mute.toggle(status.volume()), result);   // on a press of the mute key
//     mute.observe(status.volume());                             // on every status
//     key.setState(mute.isMuted(status.volume()) ? 1 : 0);
class MuteState
{
public:
	// VLC's volume for 100 %; its scale goes up to twice that.
	static constexpr int kFullVolume = 256;

	// The volume to send for a press of the mute key, given the volume VLC reports now: 0 while
	// there is sound, else the remembered volume (kFullVolume when nothing is remembered).
	int toggle(int inCurrentVolume);
	// Drops the memory when VLC reports a volume that neither this mute (0) nor the remembered
	// volume explains; the latter may be an answer sent before the mute took effect.
	void observe(int inVolume);
	bool isMuted(int inCurrentVolume) const;

	// VLC's volume as a per cent, rounded: 256 is 100, 512 is 200; below 0 counts as 0.
	static int percent(int inVlcVolume);

private:
	int mRemembered = 0;  // 0: nothing remembered
};
