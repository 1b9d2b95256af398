#pragma once

#include "plugin/controls/Controls.h"

// What the keys' rows in Controls are made of: what a press asks of VLC, and the state and the
// title a key shows from the player's view.
//
//     KeyRow row{KeyRows::send<&VlcConnectionManager::sendStop>, KeyRows::noState, KeyRows::noTitle};
//     const KeyRow::Request request = row.press(player, key, {payload, 1, view});
//     const KeyRow::State state = KeyRows::muted(player, key);  // 1, 0, or nothing before a status
class KeyRows
{
public:
	using Player = PlayerView::State;
	using Key = VisibleKey;
	using Request = KeyRow::Request;
	using State = KeyRow::State;
	using Title = KeyRow::Title;
	using TimePoint = PlayerView::TimePoint;

	// One command, whatever VLC does now.
	static Request command(bool (VlcConnectionManager::*inCommand)(nlohmann::json&) const);
	template <bool (VlcConnectionManager::*Command)(nlohmann::json&) const>
	static Request send(Player&, Key&, const KeyPressInput&)
	{
		return command(Command);
	}

	// The presses.
	static Request playOrPause(Player& inPlayer, Key& ioKey, const KeyPressInput& inPressed);
	static Request playPause(Player& inPlayer, Key& ioKey, const KeyPressInput& inPressed);
	static Request volumeUp(Player& inPlayer, Key& ioKey, const KeyPressInput& inPressed);
	static Request volumeDown(Player& inPlayer, Key& ioKey, const KeyPressInput& inPressed);
	static Request mute(Player& inPlayer, Key& ioKey, const KeyPressInput& inPressed);
	static Request seekBack(Player& inPlayer, Key& ioKey, const KeyPressInput& inPressed);
	static Request seekForward(Player& inPlayer, Key& ioKey, const KeyPressInput& inPressed);
	static Request speed(Player& ioPlayer, Key& ioKey, const KeyPressInput& inPressed);
	static Request hotkey(Player& inPlayer, Key& ioKey, const KeyPressInput& inPressed);
	static Request nextTimeMode(Player& inPlayer, Key& ioKey, const KeyPressInput& inPressed);
	// The playlist's keys: open the key's media (or add it), play the key's item, the next
	// audio or subtitle track.
	static Request openMedia(Player& ioPlayer, Key& inKey, const KeyPressInput& inPressed);
	static Request playItem(Player& inPlayer, Key& inKey, const KeyPressInput& inPressed);
	static Request nextAudioTrack(Player& ioPlayer, Key& inKey, const KeyPressInput& inPressed);
	static Request nextSubtitleTrack(Player& ioPlayer, Key& inKey, const KeyPressInput& inPressed);
	// Empties the playlist, which the playlist's keys then read again.
	static Request clearPlaylist(Player& ioPlayer, Key& inKey, const KeyPressInput& inPressed);
	// The equalizer key: on and off, or the key's preset (turning the equalizer on); lit while
	// on, or while its preset is the one set, whose name it shows.
	static Request equalizer(Player& ioPlayer, Key& inKey, const KeyPressInput& inPressed);
	static State equalizerState(const Player& inPlayer, const Key& inKey);
	static Title equalizerTitle(const Player& inPlayer, Key& ioKey, TimePoint inNow);

	// The delay keys: the delay VLC last reported moved by the key's step (its presses summed),
	// or 0 with "reset"; they show the delay ("+0.30 s").
	static Request subtitleDelay(Player& inPlayer, Key& inKey, const KeyPressInput& inPressed);
	static Request audioDelay(Player& inPlayer, Key& inKey, const KeyPressInput& inPressed);
	static Title subtitleDelayTitle(const Player& inPlayer, Key& ioKey, TimePoint inNow);
	static Title audioDelayTitle(const Player& inPlayer, Key& ioKey, TimePoint inNow);
	// The chapter key: the next or previous chapter (or title of a disc), its presses summed
	// and held to the first and the last; "Chapter 3 / 12", nothing for an item without them.
	// A press with nowhere to go asks for the status alone.
	static Request chapter(Player& inPlayer, Key& inKey, const KeyPressInput& inPressed);
	static Title chapterTitle(const Player& inPlayer, Key& ioKey, TimePoint inNow);
	// The aspect ratio key: sets its ratio, or the one after VLC's in VlcAspectRatios' cycle;
	// lit while its ratio is set (the cycling key: while any but the default is), it shows
	// its ratio (the cycling key VLC's, nothing without video).
	static Request aspectRatio(Player& inPlayer, Key& inKey, const KeyPressInput& inPressed);
	static State aspectRatioSet(const Player& inPlayer, const Key& inKey);
	static Title aspectRatioTitle(const Player& inPlayer, Key& ioKey, TimePoint inNow);

	// The states: nothing before the first status.
	static State noState(const Player& inPlayer, const Key& inKey);
	static State muted(const Player& inPlayer, const Key& inKey);
	static State looping(const Player& inPlayer, const Key& inKey);
	static State repeating(const Player& inPlayer, const Key& inKey);
	static State shuffling(const Player& inPlayer, const Key& inKey);
	static State fullscreenState(const Player& inPlayer, const Key& inKey);
	// Lit while the playlist's item of the key plays (its media, or its position or name).
	static State openedPlays(const Player& inPlayer, const Key& inKey);
	static State itemPlays(const Player& inPlayer, const Key& inKey);

	// The titles.
	static Title noTitle(const Player& inPlayer, Key& ioKey, TimePoint inNow);
	static Title volumeTitle(const Player& inPlayer, Key& ioKey, TimePoint inNow);
	static Title timeTitle(const Player& inPlayer, Key& ioKey, TimePoint inNow);
	static Title rateTitle(const Player& inPlayer, Key& ioKey, TimePoint inNow);
	static Title hotkeyTitle(const Player& inPlayer, Key& ioKey, TimePoint inNow);
	// The open key's name, else the stream's once it plays; the item's name (nothing when the
	// playlist has no such item); the chosen audio or subtitle track ("English", "Off").
	static Title openTitle(const Player& inPlayer, Key& ioKey, TimePoint inNow);
	static Title itemTitle(const Player& inPlayer, Key& ioKey, TimePoint inNow);
	static Title audioTrackTitle(const Player& inPlayer, Key& ioKey, TimePoint inNow);
	static Title subtitleTrackTitle(const Player& inPlayer, Key& ioKey, TimePoint inNow);
	// The playlist's item that the key plays: by its text of a name, else its position.
	static const VlcPlaylistItem* itemOf(const VlcPlaylist& inPlaylist, const KeySettings& inSettings);
	// Whether the playlist is to be read (again) at inNow for the keys that show it.
	static bool playlistDue(const Player& inPlayer, TimePoint inNow);
	// The time after which a playlist is read again though nothing said it changed (items
	// added or removed elsewhere).
	static constexpr std::chrono::seconds kPlaylistAge{60};
	// A title key with one of its options on (cover art, scrolling, the artist): its lines.
	static Title titleLines(const Player& inPlayer, Key& ioKey, TimePoint inNow);
	static bool hasTitleOptions(const Key& inKey);
};
