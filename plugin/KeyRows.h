#pragma once

#include "plugin/Controls.h"

// What the keys' rows in Controls are made of: what a press asks of VLC, and the state and the
// title a key shows from the player's view.
//
//     KeyRow row{KeyRows::send<&VlcConnectionManager::sendStop>, KeyRows::noState, KeyRows::noTitle};
//     const KeyRow::Request request = row.press(player, key, {payload, 1, view});
//     const KeyRow::State state = KeyRows::muted(player);  // 1, 0, or nothing before a status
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

	// The states: nothing before the first status.
	static State noState(const Player& inPlayer);
	static State muted(const Player& inPlayer);
	static State looping(const Player& inPlayer);
	static State repeating(const Player& inPlayer);
	static State shuffling(const Player& inPlayer);
	static State fullscreenState(const Player& inPlayer);

	// The titles.
	static Title noTitle(const Player& inPlayer, Key& ioKey, TimePoint inNow);
	static Title volumeTitle(const Player& inPlayer, Key& ioKey, TimePoint inNow);
	static Title timeTitle(const Player& inPlayer, Key& ioKey, TimePoint inNow);
	static Title rateTitle(const Player& inPlayer, Key& ioKey, TimePoint inNow);
	static Title hotkeyTitle(const Player& inPlayer, Key& ioKey, TimePoint inNow);
	// A title key with one of its options on (cover art, scrolling, the artist): its lines.
	static Title titleLines(const Player& inPlayer, Key& ioKey, TimePoint inNow);
	static bool hasTitleOptions(const Key& inKey);
};
