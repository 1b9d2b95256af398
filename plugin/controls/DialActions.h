#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "plugin/controls/DialSettings.h"
#include "plugin/controls/PlayerView.h"

class VlcConnectionManager;

// What the dials of a Stream Deck + do, apart from the plugin's plumbing: the pieces their rows
// in Controls are made of (what a turn, a press, a touch and a pause of turning send to VLC, and
// what the strip shows), the requests, the strips and the step settings. Each piece gets the
// dial's settings (DialSettings), which the dials that need none leave.
//
//     const DialActions::Row* row = DialActions::row("com.brisko.vlc.volumedial");
//     const DialSettings dial = DialSettings::read(settings);
//     const int percent = ticks * DialActions::stepSetting(settings, "step", DialActions::kDefaultVolumeStep, 100);
//     ok = row->turn(percent, view, dial)(vlc, answer);     // "volume&val=+13", or 512 at the top
//     if (row->press) { const DialActions::Ask ask = row->press(view, dial); ok = ask.request(vlc, answer); }
//     if (row->rest) if (const DialActions::Request pick = row->rest(view, dial, now)) ok = pick(vlc, answer);
//     deck.show({KeyCommand::Kind::Feedback, context, "", 0, row->strip(state, dial, now)});
class DialActions
{
public:
	using Request = std::function<bool(const VlcConnectionManager&, nlohmann::json&)>;
	// A request to VLC and the label that names it in the log's failure lines.
	struct Ask
	{
		const char* label;
		Request request;
	};

	// What a dial does: its part of the dial's row in Controls, beside its label and the
	// setting that says what one tick is worth.
	struct Row
	{
		// Turns worth inAmount in the dial's units (per cent, seconds, items), from the view
		// now; an empty request asks nothing of VLC (a turn that moves what the strip shows).
		Request (*turn)(int inAmount, PlayerView& ioView, const DialSettings& inDial);
		// A press of the dial and a touch of its strip; nullptr: they do nothing.
		Ask (*press)(PlayerView& ioView, const DialSettings& inDial);
		Ask (*touch)(PlayerView& ioView, const DialSettings& inDial);
		// The strip's items at inNow, and while VLC cannot be reached.
		nlohmann::json (*strip)(const PlayerView::State& inState, const DialSettings& inDial,
		                        PlayerView::TimePoint inNow);
		nlohmann::json (*offlineStrip)(const DialSettings& inDial);
		// It shows VLC's playlist, which is read while it is visible.
		bool playlist = false;
		// A pause of turning, looked at every second of the plugin's clock while the dial is
		// visible: the request that is due at inNow, once; an empty request when none is.
		// nullptr: the dial does nothing when it rests.
		Request (*rest)(PlayerView& ioView, const DialSettings& inDial, PlayerView::TimePoint inNow) = nullptr;
		// Turns while the dial is pressed; nullptr: they count as any turn.
		Request (*pressedTurn)(int inAmount, PlayerView& ioView, const DialSettings& inDial) = nullptr;
	};
	// The row of a dial's action identifier; nullptr for any other action.
	static const Row* row(const std::string& inAction);

	// What the dials' rows are made of. The volume dial: turns step VLC's volume, a press and
	// a touch mute or unmute through the view's mute memory, which the mute keys share.
	static Request volumeTurn(int inAmount, PlayerView& inView, const DialSettings& inDial);
	static Ask mute(PlayerView& ioView, const DialSettings& inDial);
	static nlohmann::json volumeStripOf(const PlayerView::State& inState, const DialSettings& inDial,
	                                    PlayerView::TimePoint inNow);
	// The seek dial: turns seek from the time shown now, a press plays or pauses.
	static Request seekTurn(int inAmount, PlayerView& inView, const DialSettings& inDial);
	static Ask playPause(PlayerView& ioView, const DialSettings& inDial);
	static nlohmann::json seekStripOf(const PlayerView::State& inState, const DialSettings& inDial,
	                                  PlayerView::TimePoint inNow);
	// The playlist dial: turns move a highlight through the playlist's items, round from the
	// last to the first, without asking VLC; a press plays the highlighted item (nothing while
	// the strip shows the item that plays); kBrowseTime after the last turn the strip shows the
	// item that plays again. The item pressed shows at once, and stays until VLC's status
	// names it as the one that plays, or kPlayedHold after the press.
	static Request browsePlaylist(int inAmount, PlayerView& ioView, const DialSettings& inDial);
	static Ask playBrowsed(PlayerView& ioView, const DialSettings& inDial);
	static nlohmann::json playlistStripOf(const PlayerView::State& inState, const DialSettings& inDial,
	                                      PlayerView::TimePoint inNow);
	static nlohmann::json offlinePlaylistStrip(const DialSettings& inDial);
	static constexpr std::chrono::seconds kBrowseTime{4};
	// Two polls and their answers: VLC that has not played the item by then never will.
	static constexpr std::chrono::seconds kPlayedHold{7};
	// The track dial: turns move a highlight through the item's tracks of the dial's kind
	// (DialSettings::tracks; the subtitles with "off" after the last), round from the last
	// to the first, without asking VLC; a press, or kTrackPause without a turn, chooses the
	// highlighted track (a press without one asks for the status alone). The strip shows the
	// highlighted track, else the chosen one: its name, as the track keys show it, and
	// "2 / 3" ("– / 3" for "off").
	static Request browseTracks(int inAmount, PlayerView& ioView, const DialSettings& inDial);
	static Ask chooseBrowsed(PlayerView& ioView, const DialSettings& inDial);
	static Request chooseAfterPause(PlayerView& ioView, const DialSettings& inDial, PlayerView::TimePoint inNow);
	static nlohmann::json trackStripOf(const PlayerView::State& inState, const DialSettings& inDial,
	                                   PlayerView::TimePoint inNow);
	static nlohmann::json offlineTrackStrip(const DialSettings& inDial);
	static constexpr std::chrono::milliseconds kTrackPause{1500};
	// The delay dial: turns move the subtitles' or the sound's delay (DialSettings) by the
	// dial's step in milliseconds from the delay VLC last reported; a press or a touch sets
	// it to 0. The strip shows the delay and a bar around zero, half full at 0 and full at
	// kDelayBarSeconds or more.
	static Request delayTurn(int inAmount, PlayerView& ioView, const DialSettings& inDial);
	static Ask resetDelay(PlayerView& ioView, const DialSettings& inDial);
	static nlohmann::json delayStripOf(const PlayerView::State& inState, const DialSettings& inDial,
	                                   PlayerView::TimePoint inNow);
	static nlohmann::json offlineDelayStrip(const DialSettings& inDial);
	static nlohmann::json delayStrip(bool inAudio, double inSeconds);
	static constexpr double kDelayBarSeconds = 2;
	static constexpr int kDefaultDelayStep = 100;  // milliseconds per tick
	static constexpr int kMaxDelayStep = 10000;
	// The chapter dial: turns move a highlight through the item's chapters (or a disc's
	// titles, DialSettings), held to the first and the last, without asking VLC; a press plays
	// the highlighted one (without a highlight it asks for the status alone). The strip shows
	// the highlight, else where VLC stands: "3 / 12"; kBrowseTime after the last turn the
	// highlight is gone.
	static Request browseChapters(int inAmount, PlayerView& ioView, const DialSettings& inDial);
	static Ask playBrowsedChapter(PlayerView& ioView, const DialSettings& inDial);
	static nlohmann::json chapterStripOf(const PlayerView::State& inState, const DialSettings& inDial,
	                                     PlayerView::TimePoint inNow);
	static nlohmann::json offlineChapterStrip(const DialSettings& inDial);
	// The equalizer dial: turns move a highlight through VLC's presets (round from the last to
	// the first) without asking VLC, and a press sets the highlighted one, turning the
	// equalizer on (a press without one asks for the status alone); with its setting
	// (DialSettings::turnsPreamp), and while it is pressed, turns move the preamp by a dB a
	// tick instead. A touch turns the equalizer on or off. The strip shows the highlighted
	// preset, else the one set ("Custom" for bands of none, "Off"), or for kBrowseTime after a
	// turn of the preamp (always, with the setting) the preamp.
	static Request equalizerTurn(int inAmount, PlayerView& ioView, const DialSettings& inDial);
	static Request preampTurn(int inAmount, PlayerView& ioView, const DialSettings& inDial);
	static Ask setBrowsedPreset(PlayerView& ioView, const DialSettings& inDial);
	static Ask toggleEqualizer(PlayerView& ioView, const DialSettings& inDial);
	static nlohmann::json equalizerStripOf(const PlayerView::State& inState, const DialSettings& inDial,
	                                       PlayerView::TimePoint inNow);
	static nlohmann::json offlineEqualizerStrip(const DialSettings& inDial);
	// Characters of an item's name on the strip's title line.
	static constexpr std::size_t kStripNameWidth = 18;

	// The top of VLC's volume scale: 200 %.
	static constexpr int kMaxVolume = 512;
	static constexpr int kDefaultVolumeStep = 5;  // per cent per tick
	static constexpr int kMaxVolumeStep = 100;
	static constexpr int kDefaultSeekStep = 5;  // seconds per tick
	static constexpr int kMaxSeekStep = 3600;
	// The built-in strip layout of both dials: title, icon, value and a bar.
	static constexpr const char* kStripLayout = "$B1";

	// A request for VLC's volume or playing position: a step from where it is, or a value
	// to set.
	struct Change
	{
		bool absolute;
		int value;  // volume in VLC's units (256 being 100 %), position in seconds
	};
	using VolumeChange = Change;

	// A step setting: a whole number from 1 to inMax, as ControlSettings reads every control's
	// (a number, or text of digits alone as settings pages send it); anything else gives
	// inDefault.
	static int stepSetting(const nlohmann::json& inSettings, const char* inName, int inDefault, int inMax);
	// The request for turns worth inPercent per cent, from the volume VLC last reported: a
	// step, or the ceiling (0 at the bottom) when the step would go past it.
	static VolumeChange volumeChange(int inPercent, int inLastVolume);
	// The request for turns worth inSeconds, from the time shown now: a step, or the start
	// when the step would go before it (VLC would take a time below 0 and keep it while
	// paused).
	static Change seekChange(int inSeconds, double inTime);

	// The strips' items, for setFeedback: a title in the application's language, the value
	// and the bar. The volume bar spans VLC's whole scale, 0 to 200 %; the seek bar the
	// item's length (empty for a live stream, which has none).
	static nlohmann::json volumeStrip(int inVlcVolume);
	static nlohmann::json seekStrip(double inTime, double inLength);
	// The strips while VLC cannot be reached: the title alone, with an empty bar, since what
	// VLC last said no longer holds.
	static nlohmann::json offlineVolumeStrip(const DialSettings& inDial);
	static nlohmann::json offlineSeekStrip(const DialSettings& inDial);
};
