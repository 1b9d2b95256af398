#include "plugin/controls/HotkeyTable.h"

const std::vector<HotkeyTable::Choice>& HotkeyTable::choices()
{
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
	};
	return kChoices;
}

std::string HotkeyTable::label(VlcHotkey inHotkey)
{
	for (const Choice& choice : choices())
		if (choice.hotkey == inHotkey)
			return choice.label;
	return {};
}

bool HotkeyTable::fromLabel(const std::string& inLabel, VlcHotkey& outHotkey)
{
	for (const Choice& choice : choices())
		if (inLabel == choice.label)
		{
			outHotkey = choice.hotkey;
			return true;
		}
	return false;
}
