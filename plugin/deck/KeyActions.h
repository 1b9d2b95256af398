#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "player/VlcStatus.h"
#include "plugin/deck/DeckOutput.h"
#include "plugin/controls/KeySettings.h"
#include "plugin/controls/PlayerView.h"
#include "plugin/controls/VisibleKey.h"

struct KeyRow;

class ESDConnectionManager;
class VlcConnectionManager;

// The keys of the table of controls (Controls, each key's row): every key's press (the basic
// keys' too, through pressBasic) and what the keys beyond the eight basic ones show: stop, mute, seek back and forward, time, loop, repeat,
// shuffle, fullscreen, speed and hotkey, and the title keys that have one of their display
// options on (cover art, scrolling, the artist). It knows which of them are visible with which
// settings, turns a press into one VLC request, and puts the player's view on them; the deck
// output lets a command through only where a key's title, state or image changes. Its one
// request of its own is the cover art, once per item, while a visible title key wants it; the
// plugin sends what a press asks for and feeds the view with every status it receives.
//
//     KeyActions keys;
//     keys.appear("com.brisko.vlc.mute", "ctx", payload["settings"], sink, now);
//     if (auto press = keys.press("com.brisko.vlc.mute", "ctx", payload, sink, now))
//         ok = press->request(vlc, answer);       // the status, then "volume&val=0", remembering it
//     keys.show(VlcStatus(answer), now, sink);    // after every answer and every poll
//     keys.fetchArt(vlc, sink, decode);           // after a status, off the event loop
//     keys.tick(now, sink);                       // every second: the time keys count on
//
// The sink is called with the lock of this object held, so the commands leave in the order
// in which they were decided; it must not call back into this object.
// All operations may be called from any thread.
class KeyActions
{
public:
	using Request = std::function<bool(const VlcConnectionManager&, nlohmann::json&)>;  // as KeyRow::Request
	using Sink = std::function<void(const KeyCommand&)>;
	using TimePoint = std::chrono::steady_clock::time_point;

	struct Press
	{
		std::string label;  // names the request in the log's failure lines
		Request request;
	};

	// Keys that read a view of their own, fed by show(), and send through a deck output of
	// their own (a test's keys, say).
	KeyActions();
	// Keys that read the plugin's view of the player, which its owner feeds (refresh() then
	// shows it on them), and whose commands leave through the plugin's deck output, which
	// sends only what changed.
	KeyActions(std::shared_ptr<PlayerView> inView, std::shared_ptr<DeckOutput> inDeck);

	// Whether a press of the action is one of the keys beyond the basic ones (the title key's
	// is not).
	static bool handles(const std::string& inAction);
	// Whether the action is one of the basic keys, whose press pressBasic() makes.
	static bool isBasic(const std::string& inAction);
	// Whether presses of the action that wait together go to VLC as one request of their sum
	// (volume up and down, seek back and forward): the press's inTimes.
	static bool sums(const std::string& inAction);
	// Whether the action's command changes the item or the play state (play, pause, next,
	// stop, ...): VLC answers it with the status from before it acted.
	static bool movesPlayer(const std::string& inAction);
	// Whether the title key with this context shows what these keys make of it (one of its
	// options is on); the plugin then leaves its title alone.
	bool showsTitleOf(const std::string& inContext);
	// Every action identifier these keys have, in the manifest's order.
	static std::vector<std::string> actions();

	// A key became visible, or its settings changed: it shows what is known at once.
	void appear(const std::string& inAction, const std::string& inContext, const nlohmann::json& inSettings,
	            const Sink& inSink, TimePoint inNow);
	void disappear(const std::string& inContext);
	void changeSettings(const std::string& inContext, const nlohmann::json& inSettings, const Sink& inSink,
	                    TimePoint inNow);

	// The request for a press of a visible key (the payload's "settings" taken first), or
	// nothing for a key that is not one of these or not visible. A visible key whose "When
	// held" action is inAction presses that action, with the payload's settings as its own. A time key's press shows
	// its next mode and stores it in the key's settings before it asks for the status.
	// inTimes presses of a key that sums() go as one request.
	std::optional<Press> press(const std::string& inAction, const std::string& inContext,
	                           const nlohmann::json& inPayload, const Sink& inSink, TimePoint inNow,
	                           int inTimes = 1);

	// The request for a press of a basic key (play, pause, play/pause, next, previous, volume
	// up and down), visible or not, with the press's payload; nothing for another action.
	std::optional<Press> pressBasic(const std::string& inAction, const nlohmann::json& inPayload, int inTimes = 1);

	// A status from VLC, received at inNow: feeds the view and shows it.
	void show(const VlcStatus& inStatus, TimePoint inNow, const Sink& inSink);
	// The view has changed: every key shows it.
	void refresh(TimePoint inNow, const Sink& inSink);
	// The keys whose display moves with time alone (time keys while VLC plays, scrolling
	// titles).
	void tick(TimePoint inNow, const Sink& inSink);
	// Whether a visible key's display moves with time alone, so that tick has work.
	bool ticks() const;
	// Hands a picture's bytes to be made into a key image, and the function that shows the
	// image once it is made (on any thread).
	using ArtDecode = std::function<void(std::string inBytes, std::function<void(std::string inImage)> inShow)>;
	// Asks VLC for the current item's cover art when a visible title key shows it and the
	// item's art is not known yet, and hands it to inDecode, whose image then shows on those
	// keys; does nothing otherwise. The request runs without the lock held. An item without
	// art, a failed request and a picture that cannot be made into a key image all give the
	// key's own picture.
	void fetchArt(const VlcConnectionManager& inVlc, const Sink& inSink, const ArtDecode& inDecode);
	// Reads VLC's playlist when a visible key shows it (KeyRow::playlist) and it may have
	// changed (KeyRows::playlistDue: an item opened, another item playing, or a minute
	// passed), and shows it on the keys; does nothing otherwise. The request runs without the
	// lock held; a playlist that cannot be read leaves the last one read (none: an empty one)
	// until it is due again.
	// inWantedElsewhere: a control other than these keys shows it (a dial).
	// Whether a visible key shows what the playlist holds.
	bool showsPlaylist() const;
	// Lets the player's playlist go (no control shows it any more).
	void forgetPlaylist();
	void fetchPlaylist(const VlcConnectionManager& inVlc, const Sink& inSink, bool inWantedElsewhere = false);
	// Forgets what every control shows (DeckOutput::forgetAll), so that the next status sends
	// it all again (for a host that may have changed the keys meanwhile).
	void forgetShown();
	// The volume that a press of the mute key would send now, remembering the volume as that
	// press does (PlayerView::toggleMute of its view); nothing before the first status.
	std::optional<int> toggleMute();

	// Characters of a title line on a key, at the title key's font size.
	static constexpr std::size_t kTitleWidth = 10;

	using Image = PlayerView::Image;
	// What the keys' display is made of: the player view's state.
	using Player = PlayerView::State;

	// A visible key: what its row reads of it.
	using Key = VisibleKey;

private:
	// With mMutex held.
	bool showsPlaylistLocked() const;
	// A press of the row made from the payload's settings alone, of no visible key.
	Press pressOf(const KeyRow& inRow, const std::string& inAction, const nlohmann::json& inPayload, int inTimes);
	void showKey(const std::string& inContext, Key& ioKey, TimePoint inNow, const Sink& inSink);
	void showKeyWith(const Player& inPlayer, const std::string& inContext, Key& ioKey, TimePoint inNow,
	                 const Sink& inSink);
	void showAll(TimePoint inNow, const Sink& inSink);

	// Guards the keys; taken before the view's lock, never after it.
	mutable std::mutex mMutex;
	std::map<std::string, Key> mKeys;  // the visible keys by context
	const std::shared_ptr<PlayerView> mView;
	const std::shared_ptr<DeckOutput> mDeck;
};
