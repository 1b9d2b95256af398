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
