#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "plugin/controls/DialActions.h"
#include "plugin/controls/PlayerView.h"
#include "plugin/controls/VisibleKey.h"

class VlcConnectionManager;

// The action identifiers, written here alone: every other place names them through these.
// The manifest (sdplugin/manifest.json) declares the same actions to the host.
namespace ControlIds
{
inline constexpr char kPlay[] = "com.brisko.vlc.play";
inline constexpr char kPause[] = "com.brisko.vlc.pause";
inline constexpr char kPlayPause[] = "com.brisko.vlc.playpause";
inline constexpr char kNext[] = "com.brisko.vlc.next";
inline constexpr char kPrevious[] = "com.brisko.vlc.prev";
inline constexpr char kVolumeUp[] = "com.brisko.vlc.volumeup";
inline constexpr char kVolumeDown[] = "com.brisko.vlc.volumedown";
inline constexpr char kTitle[] = "com.brisko.vlc.title";
inline constexpr char kStop[] = "com.brisko.vlc.stop";
inline constexpr char kMute[] = "com.brisko.vlc.mute";
inline constexpr char kSeekBack[] = "com.brisko.vlc.seekback";
inline constexpr char kSeekForward[] = "com.brisko.vlc.seekforward";
inline constexpr char kTime[] = "com.brisko.vlc.time";
inline constexpr char kLoop[] = "com.brisko.vlc.loop";
inline constexpr char kRepeat[] = "com.brisko.vlc.repeat";
inline constexpr char kShuffle[] = "com.brisko.vlc.shuffle";
inline constexpr char kFullscreen[] = "com.brisko.vlc.fullscreen";
inline constexpr char kSpeed[] = "com.brisko.vlc.speed";
inline constexpr char kHotkey[] = "com.brisko.vlc.hotkey";
inline constexpr char kVolumeDial[] = "com.brisko.vlc.volumedial";
inline constexpr char kSeekDial[] = "com.brisko.vlc.seekdial";
inline constexpr char kOpen[] = "com.brisko.vlc.open";
inline constexpr char kPlaylistItem[] = "com.brisko.vlc.playlistitem";
inline constexpr char kAudioTrack[] = "com.brisko.vlc.audiotrack";
inline constexpr char kSubtitleTrack[] = "com.brisko.vlc.subtitletrack";
inline constexpr char kPlaylistDial[] = "com.brisko.vlc.playlistdial";
inline constexpr char kTrackDial[] = "com.brisko.vlc.trackdial";
inline constexpr char kSubtitleDelay[] = "com.brisko.vlc.subtitledelay";
inline constexpr char kAudioDelay[] = "com.brisko.vlc.audiodelay";
inline constexpr char kChapter[] = "com.brisko.vlc.chapter";
inline constexpr char kAspectRatio[] = "com.brisko.vlc.aspectratio";
inline constexpr char kDelayDial[] = "com.brisko.vlc.delaydial";
inline constexpr char kChapterDial[] = "com.brisko.vlc.chapterdial";
inline constexpr char kEqualizer[] = "com.brisko.vlc.equalizer";
inline constexpr char kEqualizerDial[] = "com.brisko.vlc.equalizerdial";
inline constexpr char kClearPlaylist[] = "com.brisko.vlc.clearplaylist";
}

// How a setting's value is read (ControlSettings): a whole number, a name, or a flag.
enum class SettingKind
{
	WholeNumber,
	Name,
	Flag,
	Media,  // a file's path or a URL (ControlSettings::media)
	SignedNumber,  // a whole number that may be negative (ControlSettings::signedNumber)
};

// One setting a control reads from its settings, and what it is when missing or of no use.
struct ControlSetting
{
	const char* name;
	SettingKind kind;
	int fallback;  // whole numbers: the default
	int maximum;   // whole numbers: the largest value (the least is 1; -maximum for a signed one)
};

// What a key's press is made from, beside the view's state and the key: the press's payload,
// how many presses of the key waited together (summed into one request) and the view itself,
// for a request that reads it when it runs.
struct KeyPressInput
{
	const nlohmann::json& payload;
	int times;
	const std::shared_ptr<PlayerView>& view;
};

// What a key does: what a press asks of VLC (from the view, the key's settings and the press's
// payload), and what the key shows.
struct KeyRow
{
	using Request = std::function<bool(const VlcConnectionManager&, nlohmann::json&)>;
	using State = std::optional<int>;
	using Title = std::optional<std::string>;

	Request (*press)(PlayerView::State& ioPlayer, VisibleKey& ioKey, const KeyPressInput& inPress);  // nullptr: none
	State (*state)(const PlayerView::State& inPlayer, const VisibleKey& inKey);
	Title (*title)(const PlayerView::State& inPlayer, VisibleKey& ioKey, PlayerView::TimePoint inNow);
	bool ticks;  // its title moves with time alone
	// A basic key: its press needs nothing of its key, which the plugin shows itself (its
	// state, or the title the plugin has always sent).
	bool basic;
	// Presses that wait together go as one request of their sum (KeyActions::sums).
	bool sums;
	// Its command changes the item or the play state, which VLC's answer does not show yet
	// (KeyActions::movesPlayer).
	bool moves;
	// It shows what VLC's playlist holds: while it is visible the playlist is read (when it
	// may have changed; KeyActions::fetchPlaylist).
	bool playlist = false;
	// Its title shows a value of VLC's, which no longer holds while VLC is away: the offline
	// look empties it (OfflineLook).
	bool showsValue = false;
	// Its state is 1 while VLC plays, 0 otherwise; the offline look sets 0 (OfflineLook).
	bool showsPlayState = false;
	// "Repeat while held" may be set for it: its press repeats while the key is down (HeldKeys).
	bool repeats = false;
	// It acts only when held (HeldKeys): a brush of the key does nothing.
	bool heldOnly = false;
};

// One row of the table of controls: every key and dial that the plugin has, with what a press,
// turn or touch sends to VLC, what the control shows and which settings it reads. KeyActions
// and DialController look a control's row up here; a new control needs its row, its manifest
// entry, its strings and its art.
//
//     for (const Control& control : Controls::all())
//         images.load(control.action, "images/offline/" + std::string(control.image) + "@2x.png");
//     const Control* seek = Controls::find("com.brisko.vlc.seekdial");  // seek->dial is true
//     const Control* mute = Controls::find("com.brisko.vlc.mute");      // mute->key.state(player, key)
struct Control
{
	const char* action;
	// The images' name: images/offline/<image>@2x.png and images/actions/<image>.png.
	const char* image;
	bool dial;  // a dial of a Stream Deck +, else a key
	// Names the control's requests in the log's failure lines ("play", "seek dial").
	const char* label;
	std::vector<ControlSetting> settings;
	KeyRow key;              // a key's; all nullptr for a dial
	DialActions::Row turns;  // a dial's; all nullptr for a key
};

class Controls
{
public:
	// Every control, in the manifest's order.
	static const std::vector<Control>& all();
	// The row of an action identifier, matched exactly; nullptr for none.
	static const Control* find(const std::string& inAction);
	// The settings that the action's control reads; none for an unknown action.
	static std::vector<ControlSetting> settingsOf(const std::string& inAction);
};
