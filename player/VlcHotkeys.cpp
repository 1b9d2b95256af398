#include "player/VlcHotkeys.h"

#include <iterator>

namespace
{
struct Entry
{
	VlcHotkey hotkey;
	const char* name;
};

// In the enumeration's order.
const Entry kHotkeys[] = {
	{VlcHotkey::Snapshot, "snapshot"},
	{VlcHotkey::Record, "record"},
	{VlcHotkey::ToggleFullscreen, "toggle-fullscreen"},
	{VlcHotkey::LeaveFullscreen, "leave-fullscreen"},
	{VlcHotkey::Mute, "vol-mute"},
	{VlcHotkey::NextSubtitleTrack, "subtitle-track"},
	{VlcHotkey::PreviousSubtitleTrack, "subtitle-revtrack"},
	{VlcHotkey::ToggleSubtitles, "subtitle-toggle"},
	{VlcHotkey::NextAudioTrack, "audio-track"},
	{VlcHotkey::NextAudioDevice, "audiodevice-cycle"},
	{VlcHotkey::NextChapter, "chapter-next"},
	{VlcHotkey::PreviousChapter, "chapter-prev"},
	{VlcHotkey::NextTitle, "title-next"},
	{VlcHotkey::PreviousTitle, "title-prev"},
	{VlcHotkey::NextProgram, "program-sid-next"},
	{VlcHotkey::PreviousProgram, "program-sid-prev"},
	{VlcHotkey::NextFrame, "frame-next"},
	{VlcHotkey::AspectRatio, "aspect-ratio"},
	{VlcHotkey::Crop, "crop"},
	{VlcHotkey::Zoom, "zoom"},
	{VlcHotkey::Deinterlace, "deinterlace"},
	{VlcHotkey::DeinterlaceMode, "deinterlace-mode"},
	{VlcHotkey::DiscMenu, "disc-menu"},
	{VlcHotkey::NavigateActivate, "nav-activate"},
	{VlcHotkey::NavigateUp, "nav-up"},
	{VlcHotkey::NavigateDown, "nav-down"},
	{VlcHotkey::NavigateLeft, "nav-left"},
	{VlcHotkey::NavigateRight, "nav-right"},
	{VlcHotkey::Faster, "faster"},
	{VlcHotkey::Slower, "slower"},
	{VlcHotkey::FasterFine, "rate-faster-fine"},
	{VlcHotkey::SlowerFine, "rate-slower-fine"},
	{VlcHotkey::NormalRate, "rate-normal"},
	{VlcHotkey::JumpForwardExtraShort, "jump+extrashort"},
	{VlcHotkey::JumpForwardShort, "jump+short"},
	{VlcHotkey::JumpForwardMedium, "jump+medium"},
	{VlcHotkey::JumpForwardLong, "jump+long"},
	{VlcHotkey::JumpBackwardExtraShort, "jump-extrashort"},
	{VlcHotkey::JumpBackwardShort, "jump-short"},
	{VlcHotkey::JumpBackwardMedium, "jump-medium"},
	{VlcHotkey::JumpBackwardLong, "jump-long"},
	{VlcHotkey::AudioDelayUp, "audiodelay-up"},
	{VlcHotkey::AudioDelayDown, "audiodelay-down"},
	{VlcHotkey::SubtitleDelayUp, "subdelay-up"},
	{VlcHotkey::SubtitleDelayDown, "subdelay-down"},
	{VlcHotkey::SetBookmark1, "set-bookmark1"},
	{VlcHotkey::SetBookmark2, "set-bookmark2"},
	{VlcHotkey::SetBookmark3, "set-bookmark3"},
	{VlcHotkey::SetBookmark4, "set-bookmark4"},
	{VlcHotkey::SetBookmark5, "set-bookmark5"},
	{VlcHotkey::SetBookmark6, "set-bookmark6"},
	{VlcHotkey::SetBookmark7, "set-bookmark7"},
	{VlcHotkey::SetBookmark8, "set-bookmark8"},
	{VlcHotkey::SetBookmark9, "set-bookmark9"},
	{VlcHotkey::SetBookmark10, "set-bookmark10"},
	{VlcHotkey::PlayBookmark1, "play-bookmark1"},
	{VlcHotkey::PlayBookmark2, "play-bookmark2"},
	{VlcHotkey::PlayBookmark3, "play-bookmark3"},
	{VlcHotkey::PlayBookmark4, "play-bookmark4"},
	{VlcHotkey::PlayBookmark5, "play-bookmark5"},
	{VlcHotkey::PlayBookmark6, "play-bookmark6"},
	{VlcHotkey::PlayBookmark7, "play-bookmark7"},
	{VlcHotkey::PlayBookmark8, "play-bookmark8"},
	{VlcHotkey::PlayBookmark9, "play-bookmark9"},
	{VlcHotkey::PlayBookmark10, "play-bookmark10"},
	{VlcHotkey::SubtitleSyncMarkAudio, "subsync-markaudio"},
	{VlcHotkey::SubtitleSyncMarkSubtitle, "subsync-marksub"},
	{VlcHotkey::SubtitleSyncApply, "subsync-apply"},
	{VlcHotkey::SubtitleSyncReset, "subsync-reset"},
	{VlcHotkey::SubtitlePositionUp, "subpos-up"},
	{VlcHotkey::SubtitlePositionDown, "subpos-down"},
	{VlcHotkey::SubtitleTextLarger, "subtitle-text-scale-up"},
	{VlcHotkey::SubtitleTextSmaller, "subtitle-text-scale-down"},
	{VlcHotkey::SubtitleTextNormal, "subtitle-text-scale-normal"},
	{VlcHotkey::ClearPlaylist, "clear-playlist"},
};
}

std::string VlcHotkeys::name(VlcHotkey inHotkey)
{
	for (const Entry& entry : kHotkeys)
		if (entry.hotkey == inHotkey)
			return entry.name;
	return {};
}

bool VlcHotkeys::fromName(const std::string& inName, VlcHotkey& outHotkey)
{
	for (const Entry& entry : kHotkeys)
		if (inName == entry.name)
		{
			outHotkey = entry.hotkey;
			return true;
		}
	return false;
}

std::vector<VlcHotkey> VlcHotkeys::all()
{
	std::vector<VlcHotkey> hotkeys;
	hotkeys.reserve(std::size(kHotkeys));
	for (const Entry& entry : kHotkeys)
		hotkeys.push_back(entry.hotkey);
	return hotkeys;
}
