#pragma once

#include <string>
#include <vector>

// The VLC hotkeys that the client may trigger through the web interface's "key" command.
enum class VlcHotkey
{
	Snapshot,
	Record,
	ToggleFullscreen,
	LeaveFullscreen,
	Mute,
	NextSubtitleTrack,
	PreviousSubtitleTrack,
	ToggleSubtitles,
	NextAudioTrack,
	NextAudioDevice,
	NextChapter,
	PreviousChapter,
	NextTitle,
	PreviousTitle,
	NextProgram,
	PreviousProgram,
	NextFrame,
	AspectRatio,
	Crop,
	Zoom,
	Deinterlace,
	DeinterlaceMode,
	DiscMenu,
	NavigateActivate,
	NavigateUp,
	NavigateDown,
	NavigateLeft,
	NavigateRight,
	Faster,
	Slower,
	FasterFine,
	SlowerFine,
	NormalRate,
	JumpForwardExtraShort,
	JumpForwardShort,
	JumpForwardMedium,
	JumpForwardLong,
	JumpBackwardExtraShort,
	JumpBackwardShort,
	JumpBackwardMedium,
	JumpBackwardLong,
	AudioDelayUp,
	AudioDelayDown,
	SubtitleDelayUp,
	SubtitleDelayDown,
	SetBookmark1,
	SetBookmark2,
	SetBookmark3,
	SetBookmark4,
	SetBookmark5,
	SetBookmark6,
	SetBookmark7,
	SetBookmark8,
	SetBookmark9,
	SetBookmark10,
	PlayBookmark1,
	PlayBookmark2,
	PlayBookmark3,
	PlayBookmark4,
	PlayBookmark5,
	PlayBookmark6,
	PlayBookmark7,
	PlayBookmark8,
	PlayBookmark9,
	PlayBookmark10,
	SubtitleSyncMarkAudio,
	SubtitleSyncMarkSubtitle,
	SubtitleSyncApply,
	SubtitleSyncReset,
	SubtitlePositionUp,
	SubtitlePositionDown,
	SubtitleTextLarger,
	SubtitleTextSmaller,
	SubtitleTextNormal,
	ClearPlaylist,
};

// VLC's own names of the hotkeys (as VLC 3 knows them, without the "key-" prefix that VLC
// puts in front), the only texts the client sends with the "key" command.
//
//     VlcHotkey key;
//     if (VlcHotkeys::fromName("subtitle-track", key))  // key == VlcHotkey::NextSubtitleTrack
//         client.sendHotkey(key, result);
class VlcHotkeys
{
public:
	// VLC's name of the hotkey; empty for a value outside the enumeration.
	static std::string name(VlcHotkey inHotkey);
	// The hotkey with exactly this VLC name; false for any other text.
	static bool fromName(const std::string& inName, VlcHotkey& outHotkey);
	// Every hotkey, in the enumeration's order.
	static std::vector<VlcHotkey> all();
};
