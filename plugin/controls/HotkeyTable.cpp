/*
 * Ties hotkeys to their English names through one constant list, which serves both directions:
 * label goes from hotkey to name, fromLabel from name to hotkey. Both search the list from the top
 * and stop at the first match, so hotkeys and names must each stay unique in it. The key's title
 * falls back to label when the language file has no text for the hotkey.
 */
#include "plugin/controls/HotkeyTable.h"

const std::vector<HotkeyTable::Choice>& HotkeyTable::choices()
{
	// Built on the first call and kept until the program ends, so the reference handed out stays
	// valid and callers may keep pointers to its entries. The order here is the order of the menu.
	// A name is also what fromLabel compares with, so rewording one means that the old text no
	// longer finds its hotkey.
	static const std::vector<Choice> kChoices = {
		{VlcHotkey::Snapshot, "Take snapshot"},
		{VlcHotkey::Record, "Record"},
		{VlcHotkey::ToggleFullscreen, "Toggle fullscreen"},
		{VlcHotkey::LeaveFullscreen, "Leave fullscreen"},
		{VlcHotkey::Mute, "Mute"},
		{VlcHotkey::NextSubtitleTrack, "Next subtitle track"},
		{VlcHotkey::PreviousSubtitleTrack, "Previous subtitle track"},
		{VlcHotkey::ToggleSubtitles, "Subtitles on/off"},
		{VlcHotkey::NextAudioTrack, "Next audio track"},
		{VlcHotkey::NextAudioDevice, "Next audio device"},
		{VlcHotkey::NextChapter, "Next chapter"},
		{VlcHotkey::PreviousChapter, "Previous chapter"},
		{VlcHotkey::NextTitle, "Next title"},
		{VlcHotkey::PreviousTitle, "Previous title"},
		{VlcHotkey::NextProgram, "Next program"},
		{VlcHotkey::PreviousProgram, "Previous program"},
		{VlcHotkey::NextFrame, "Next frame"},
		{VlcHotkey::AspectRatio, "Cycle aspect ratio"},
		{VlcHotkey::Crop, "Cycle crop"},
		{VlcHotkey::Zoom, "Cycle zoom"},
		{VlcHotkey::Deinterlace, "Deinterlace on/off"},
		{VlcHotkey::DeinterlaceMode, "Cycle deinterlace mode"},
		{VlcHotkey::DiscMenu, "Disc menu"},
		{VlcHotkey::NavigateActivate, "Menu: activate"},
		{VlcHotkey::NavigateUp, "Menu: up"},
		{VlcHotkey::NavigateDown, "Menu: down"},
		{VlcHotkey::NavigateLeft, "Menu: left"},
		{VlcHotkey::NavigateRight, "Menu: right"},
		{VlcHotkey::Faster, "Faster"},
		{VlcHotkey::Slower, "Slower"},
		{VlcHotkey::FasterFine, "Faster (fine)"},
		{VlcHotkey::SlowerFine, "Slower (fine)"},
		{VlcHotkey::NormalRate, "Normal speed"},
		{VlcHotkey::JumpForwardExtraShort, "Very short jump forward"},
		{VlcHotkey::JumpForwardShort, "Short jump forward"},
		{VlcHotkey::JumpForwardMedium, "Medium jump forward"},
		{VlcHotkey::JumpForwardLong, "Long jump forward"},
		{VlcHotkey::JumpBackwardExtraShort, "Very short jump backward"},
		{VlcHotkey::JumpBackwardShort, "Short jump backward"},
		{VlcHotkey::JumpBackwardMedium, "Medium jump backward"},
		{VlcHotkey::JumpBackwardLong, "Long jump backward"},
		{VlcHotkey::AudioDelayUp, "Audio delay up"},
		{VlcHotkey::AudioDelayDown, "Audio delay down"},
		{VlcHotkey::SubtitleDelayUp, "Subtitle delay up"},
		{VlcHotkey::SubtitleDelayDown, "Subtitle delay down"},
		{VlcHotkey::SetBookmark1, "Set bookmark 1"},
		{VlcHotkey::SetBookmark2, "Set bookmark 2"},
		{VlcHotkey::SetBookmark3, "Set bookmark 3"},
		{VlcHotkey::SetBookmark4, "Set bookmark 4"},
		{VlcHotkey::SetBookmark5, "Set bookmark 5"},
		{VlcHotkey::SetBookmark6, "Set bookmark 6"},
		{VlcHotkey::SetBookmark7, "Set bookmark 7"},
		{VlcHotkey::SetBookmark8, "Set bookmark 8"},
		{VlcHotkey::SetBookmark9, "Set bookmark 9"},
		{VlcHotkey::SetBookmark10, "Set bookmark 10"},
		{VlcHotkey::PlayBookmark1, "Play bookmark 1"},
		{VlcHotkey::PlayBookmark2, "Play bookmark 2"},
		{VlcHotkey::PlayBookmark3, "Play bookmark 3"},
		{VlcHotkey::PlayBookmark4, "Play bookmark 4"},
		{VlcHotkey::PlayBookmark5, "Play bookmark 5"},
		{VlcHotkey::PlayBookmark6, "Play bookmark 6"},
		{VlcHotkey::PlayBookmark7, "Play bookmark 7"},
		{VlcHotkey::PlayBookmark8, "Play bookmark 8"},
		{VlcHotkey::PlayBookmark9, "Play bookmark 9"},
		{VlcHotkey::PlayBookmark10, "Play bookmark 10"},
		{VlcHotkey::SubtitleSyncMarkAudio, "Subtitle sync: mark audio"},
		{VlcHotkey::SubtitleSyncMarkSubtitle, "Subtitle sync: mark subtitle"},
		{VlcHotkey::SubtitleSyncApply, "Subtitle sync: apply"},
		{VlcHotkey::SubtitleSyncReset, "Subtitle sync: reset"},
		{VlcHotkey::SubtitlePositionUp, "Subtitles higher"},
		{VlcHotkey::SubtitlePositionDown, "Subtitles lower"},
		{VlcHotkey::SubtitleTextLarger, "Larger subtitle text"},
		{VlcHotkey::SubtitleTextSmaller, "Smaller subtitle text"},
		{VlcHotkey::SubtitleTextNormal, "Normal subtitle text"},
		{VlcHotkey::ClearPlaylist, "Clear playlist"},
	};
	return kChoices;
}

std::string HotkeyTable::label(VlcHotkey inHotkey)
{
	// A linear search is enough for a list this short, and it leaves no second table to keep in
	// step.
	for (const Choice& choice : choices())
		if (choice.hotkey == inHotkey)
			return choice.label;
	// Reached for a hotkey without an entry in the list; a caller that shows the label then shows
	// an empty text.
	return {};
}

bool HotkeyTable::fromLabel(const std::string& inLabel, VlcHotkey& outHotkey)
{
	// This compares the characters, not the pointers, and case and spaces count: "Mute" finds its
	// hotkey, "mute" or "Mute " does not.
	for (const Choice& choice : choices())
		if (inLabel == choice.label)
		{
			// Written only on a match, so after false the caller's variable still holds what it
			// held before.
			outHotkey = choice.hotkey;
			return true;
		}
	return false;
}
