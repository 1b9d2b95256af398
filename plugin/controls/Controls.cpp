/*
 * Holds the table of every key and dial, one row per action, with its settings, its key handlers
 * and its dial handlers. The constants at the top are the settings that rows share or that carry a
 * number range; key and basic turn a set of trait bits into a key's row. Other code reaches a row
 * through find, by the action's id, and then calls the handlers stored in it. The table is built
 * once at program start and is constant from then on, so pointers to its rows stay valid while the
 * program runs.
 */
#include "plugin/controls/Controls.h"

#include <string_view>
#include <unordered_map>

#include "player/VlcConnectionManager.h"
#include "plugin/controls/DialActions.h"
#include "plugin/controls/KeyRows.h"
#include "plugin/controls/KeySettings.h"

namespace
{
using namespace ControlIds;
using Kind = SettingKind;

// Shared by both seek keys, so a change to the default or maximum here keeps back and forward
// alike.
const ControlSetting kSeekSeconds{"seconds", Kind::WholeNumber, KeySettings::kDefaultSeekSeconds,
                                  KeySettings::kMaxSeekSeconds};
// The same JSON name as the seek keys' setting but with the dial's own default and maximum, so
// "seconds" can only be read correctly with the row of the control it came from.
const ControlSetting kDialSeconds{"seconds", Kind::WholeNumber, DialActions::kDefaultSeekStep,
                                  DialActions::kMaxSeekStep};
const ControlSetting kVolumeDialStep{"step", Kind::WholeNumber, DialActions::kDefaultVolumeStep,
                                     DialActions::kMaxVolumeStep};

// "step" has a different meaning per row: a whole number here and on the volume dial, but a name
// on the speed key.
const ControlSetting kVolumeKeyStep{"step", Kind::WholeNumber, KeySettings::kDefaultVolumeStep,
                                    KeySettings::kMaxVolumeStep};

// Text has no number range, hence the two zeros. Read with wholeNumber by mistake, such a setting
// would give 0 whatever its value, as nothing lies between 1 and 0.
const ControlSetting kPressMode{"pressMode", Kind::Name, 0, 0};
// Signed, so that one key can step the delay either way: "-50" is kept as -50 if the maximum
// allows it, and 0 gives the default because such a key would do nothing.
const ControlSetting kDelayStep{"delayStep", Kind::SignedNumber, KeySettings::kDefaultDelayStep,
                                KeySettings::kMaxDelayStep};
// Unlike the key's step this one has no sign, since the turn of the dial gives the direction;
// wholeNumber answers "-50" with the default.
const ControlSetting kDialDelayStep{"delayStep", Kind::WholeNumber, DialActions::kDefaultDelayStep,
                                    DialActions::kMaxDelayStep};
const ControlSetting kBrowse{"browse", Kind::Name, 0, 0};

using Vlc = VlcConnectionManager;
using Rows = KeyRows;

// What a key's row is beside its press, state and title.
enum Traits : unsigned
{
	// Each trait below has a bit of its own, so that a row can combine them with |. A further
	// trait takes the next free power of two, 512, and needs its own line in key.
	kPlain = 0,
	kTicks = 1,  // KeyRow::ticks
	kBasic = 2,  // KeyRow::basic
	kSums = 4,   // KeyRow::sums
	kMoves = 8,  // KeyRow::moves
	kPlaylist = 16,  // KeyRow::playlist
	kValue = 32,     // KeyRow::showsValue
	kPlayState = 64,  // KeyRow::showsPlayState
	kRepeats = 128,  // KeyRow::repeats
	kHeldOnly = 256,  // KeyRow::heldOnly
};

KeyRow key(decltype(KeyRow::press) inPress, decltype(KeyRow::state) inState, decltype(KeyRow::title) inTitle,
           unsigned inTraits = kPlain)
{
	// The flags are filled in by position and must follow the order of KeyRow's members. Two
	// swapped lines would still compile, and the keys would then quietly behave as each other's
	// kind.
	return {inPress,
	        inState,
	        inTitle,
	        (inTraits & kTicks) != 0,
	        (inTraits & kBasic) != 0,
	        (inTraits & kSums) != 0,
	        (inTraits & kMoves) != 0,
	        (inTraits & kPlaylist) != 0,
	        (inTraits & kValue) != 0,
	        (inTraits & kPlayState) != 0,
	        (inTraits & kRepeats) != 0,
	        (inTraits & kHeldOnly) != 0};
}

// A basic key shows nothing of these rows: the plugin shows its state or title itself.
KeyRow basic(decltype(KeyRow::press) inPress, unsigned inTraits)
{
	// kBasic is added here, so a row made this way cannot lack it. For the play key, kMoves |
	// kPlayState is 8 + 64 = 72, and with kBasic 74: key then sets basic, moves and showsPlayState
	// and leaves the other flags false.
	return key(inPress, Rows::noState, Rows::noTitle, kBasic | inTraits);
}

// The key half of a dial's row. Its handlers are null, so code must know that a row is a key
// before it calls them.
const KeyRow kNoKey{nullptr, nullptr, nullptr, false, false, false, false, false, false, false, false, false};

// Positions start at 1, the least that wholeNumber accepts; a 0 gives the default.
const ControlSetting kPosition{"position", Kind::WholeNumber, KeySettings::kDefaultPosition, KeySettings::kMaxPosition};
// The dial half of a key's row. A dial's row has more members than the five given here; those left
// out keep their defaults. To set a later one, the ones before it must be written out, as the
// track dial does with its false.
const DialActions::Row kNoDial{nullptr, nullptr, nullptr, nullptr, nullptr};

// Rows are filled by position. The third value is true for a dial, which then has kNoKey, and
// false for a key, which has kNoDial; the two must agree. A handler may be null even in the half
// that is used: the title key has no press, and the seek dial lacks its third handler, so callers
// test before calling. The constants used here must stay above the table, because objects in one
// source file are initialized from top to bottom.
const std::vector<Control> kControls = {
	{kPlay, "play", false, "play", {kPressMode}, basic(Rows::playOrPause, kMoves | kPlayState), kNoDial},
	{kPause, "pause", false, "pause", {kPressMode}, basic(Rows::playOrPause, kMoves), kNoDial},
	{kPlayPause, "playpause", false, "play/pause", {}, basic(Rows::playPause, kMoves | kPlayState), kNoDial},
	{kNext, "next", false, "next", {}, basic(Rows::send<&Vlc::sendNext>, kMoves), kNoDial},
	{kPrevious, "prev", false, "previous", {}, basic(Rows::send<&Vlc::sendPrevious>, kMoves), kNoDial},
	{kVolumeUp, "volumeup", false, "volume up", {kVolumeKeyStep}, basic(Rows::volumeUp, kSums | kRepeats), kNoDial},
	{kVolumeDown, "volumedown", false, "volume down", {kVolumeKeyStep}, basic(Rows::volumeDown, kSums | kRepeats), kNoDial},
	// A press of the title key does nothing; without its options the plugin shows its title.
	{kTitle, "title", false, "title",
	 {{"coverArt", Kind::Flag, 0, 0}, {"scroll", Kind::Flag, 0, 0}, {"artist", Kind::Flag, 0, 0}},
	 key(nullptr, Rows::noState, Rows::titleLines, kValue), kNoDial},
	{kStop, "stop", false, "stop", {}, key(Rows::send<&Vlc::sendStop>, Rows::noState, Rows::noTitle, kMoves), kNoDial},
	{kMute, "mute", false, "mute", {}, key(Rows::mute, Rows::muted, Rows::volumeTitle, kValue), kNoDial},
	{kSeekBack, "seekback", false, "seek back", {kSeekSeconds},
	 key(Rows::seekBack, Rows::noState, Rows::noTitle, kSums | kRepeats), kNoDial},
	{kSeekForward, "seekforward", false, "seek forward", {kSeekSeconds},
	 key(Rows::seekForward, Rows::noState, Rows::noTitle, kSums | kRepeats), kNoDial},
	{kTime, "time", false, "time", {{"show", Kind::Name, 0, 0}},
	 key(Rows::nextTimeMode, Rows::noState, Rows::timeTitle, kTicks | kValue), kNoDial},
	{kLoop, "loop", false, "loop", {}, key(Rows::send<&Vlc::sendLoop>, Rows::looping, Rows::noTitle), kNoDial},
	{kRepeat, "repeat", false, "repeat", {}, key(Rows::send<&Vlc::sendRepeat>, Rows::repeating, Rows::noTitle),
	 kNoDial},
	{kShuffle, "shuffle", false, "shuffle", {}, key(Rows::send<&Vlc::sendRandom>, Rows::shuffling, Rows::noTitle),
	 kNoDial},
	{kFullscreen, "fullscreen", false, "fullscreen", {},
	 key(Rows::send<&Vlc::sendFullscreen>, Rows::fullscreenState, Rows::noTitle), kNoDial},
	{kSpeed, "speed", false, "speed", {{"step", Kind::Name, 0, 0}}, key(Rows::speed, Rows::noState, Rows::rateTitle, kValue),
	 kNoDial},
	{kHotkey, "hotkey", false, "hotkey", {{"hotkey", Kind::Name, 0, 0}},
	 key(Rows::hotkey, Rows::noState, Rows::hotkeyTitle), kNoDial},
	{kOpen, "open", false, "open",
	 {{"media", Kind::Media, 0, 0},
	  {"name", Kind::Name, 0, 0},
	  {"enqueue", Kind::Flag, 0, 0},
	  {"subtitle", Kind::Flag, 0, 0}},
	 key(Rows::openMedia, Rows::openedPlays, Rows::openTitle, kMoves | kPlaylist), kNoDial},
	{kPlaylistItem, "playlistitem", false, "playlist item", {kPosition, {"match", Kind::Name, 0, 0}},
	 key(Rows::playItem, Rows::itemPlays, Rows::itemTitle, kMoves | kPlaylist | kValue), kNoDial},
	{kAudioTrack, "audiotrack", false, "audio track", {}, key(Rows::nextAudioTrack, Rows::noState, Rows::audioTrackTitle, kValue),
	 kNoDial},
	{kSubtitleTrack, "subtitletrack", false, "subtitle track", {},
	 key(Rows::nextSubtitleTrack, Rows::noState, Rows::subtitleTrackTitle, kValue), kNoDial},
	{kSubtitleDelay, "subtitledelay", false, "subtitle delay", {kDelayStep, {"reset", Kind::Flag, 0, 0}},
	 key(Rows::subtitleDelay, Rows::noState, Rows::subtitleDelayTitle, kSums | kValue | kRepeats), kNoDial},
	{kAudioDelay, "audiodelay", false, "audio delay", {kDelayStep, {"reset", Kind::Flag, 0, 0}},
	 key(Rows::audioDelay, Rows::noState, Rows::audioDelayTitle, kSums | kValue | kRepeats), kNoDial},
	{kChapter, "chapter", false, "chapter", {{"direction", Kind::Name, 0, 0}, kBrowse},
	 key(Rows::chapter, Rows::noState, Rows::chapterTitle, kSums | kValue), kNoDial},
	{kAspectRatio, "aspectratio", false, "aspect ratio", {{"ratio", Kind::Name, 0, 0}},
	 key(Rows::aspectRatio, Rows::aspectRatioSet, Rows::aspectRatioTitle, kValue), kNoDial},
	{kVolumeDial, "volumedial", true, "volume dial", {kVolumeDialStep}, kNoKey,
	 {DialActions::volumeTurn, DialActions::mute, DialActions::mute, DialActions::volumeStripOf,
	  DialActions::offlineVolumeStrip}},
	{kSeekDial, "seekdial", true, "seek dial", {kDialSeconds}, kNoKey,
	 {DialActions::seekTurn, DialActions::playPause, nullptr, DialActions::seekStripOf, DialActions::offlineSeekStrip}},
	{kPlaylistDial, "playlistdial", true, "playlist dial", {}, kNoKey,
	 {DialActions::browsePlaylist, DialActions::playBrowsed, nullptr, DialActions::playlistStripOf,
	  DialActions::offlinePlaylistStrip, true}},
	{kTrackDial, "trackdial", true, "track dial", {{"tracks", Kind::Name, 0, 0}}, kNoKey,
	 {DialActions::browseTracks, DialActions::chooseBrowsed, nullptr, DialActions::trackStripOf,
	  DialActions::offlineTrackStrip, false, DialActions::chooseAfterPause}},
	{kDelayDial, "delaydial", true, "delay dial", {kDialDelayStep, {"delay", Kind::Name, 0, 0}}, kNoKey,
	 {DialActions::delayTurn, DialActions::resetDelay, DialActions::resetDelay, DialActions::delayStripOf,
	  DialActions::offlineDelayStrip}},
	{kChapterDial, "chapterdial", true, "chapter dial", {kBrowse}, kNoKey,
	 {DialActions::browseChapters, DialActions::playBrowsedChapter, nullptr, DialActions::chapterStripOf,
	  DialActions::offlineChapterStrip}},
	// The equalizer's controls.
	{kEqualizer, "equalizer", false, "equalizer", {{"preset", Kind::Name, 0, 0}},
	 key(Rows::equalizer, Rows::equalizerState, Rows::equalizerTitle), kNoDial},
	{kEqualizerDial, "equalizerdial", true, "equalizer dial", {{"turns", Kind::Name, 0, 0}}, kNoKey,
	 {DialActions::equalizerTurn, DialActions::setBrowsedPreset, DialActions::toggleEqualizer,
	  DialActions::equalizerStripOf, DialActions::offlineEqualizerStrip, false, nullptr, DialActions::preampTurn}},
	{kClearPlaylist, "clearplaylist", false, "clear playlist", {},
	 key(Rows::clearPlaylist, Rows::noState, Rows::noTitle, kMoves | kHeldOnly), kNoDial},
};
}

// Gives the table itself and not a copy, in the order the rows are written.
const std::vector<Control>& Controls::all()
{
	return kControls;
}

const Control* Controls::find(const std::string& inAction)
{
	// Made once: a lookup per key and poll costs a hash, not a walk through every row.
	static const std::unordered_map<std::string_view, const Control*> byAction = []() {
		std::unordered_map<std::string_view, const Control*> index;
		// The key is a view of the row's own action text, not a copy, which is sound because the
		// table never changes. If two rows had the same action, emplace would keep the first and
		// ignore the second.
		for (const Control& control : kControls)
			index.emplace(control.action, &control);
		return index;
	}();
	// The action converts to a view without copying its text. An unknown action gives null, which
	// callers must test for.
	const auto found = byAction.find(inAction);
	return found != byAction.end() ? found->second : nullptr;
}

// Returns a copy that the caller may change. An empty list has two meanings, an unknown action or
// a control without settings such as stop; use find to tell them apart.
std::vector<ControlSetting> Controls::settingsOf(const std::string& inAction)
{
	const Control* control = find(inAction);
	return control != nullptr ? control->settings : std::vector<ControlSetting>();
}
