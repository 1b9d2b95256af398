#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "plugin/players/ConnectionHealth.h"
#include "plugin/deck/DeckOutput.h"
#include "plugin/deck/FollowedControls.h"
#include "plugin/deck/KeyActions.h"
#include "plugin/deck/OfflineImages.h"
#include "plugin/deck/OfflineLook.h"
#include "plugin/players/VlcAnswer.h"
#include "plugin/players/VlcPlayer.h"

class ArtDecoder;
class DialController;
class ESDConnectionManager;
class WaitingPresses;

// The keys and dials of one player (VlcPlayer), the first or a further one alike: their rows,
// read from the player's own view; their presses, turns, polls, follow-up polls and cover art on
// the player's queue, one at a time; the player's offline look on them alone; the state and
// diagnosis for their settings pages.
//
//     PlayerControls controls(player, {deck, connection, images, &waitingPresses, &artDecoder});
//     controls.appear(action, context, settings, now);   // willAppear of a key of the player
//     controls.keyDown(action, context, payload);        // keyDown: on the player's queue
//     controls.poll(now);                                // every tick of the polling
//     controls.tick(now);                                // every second: time keys, seek strips
//
// Their title keys' cover art is fetched on the player's queue and decoded on the one art
// decoder of all players, while the queue stays free for a press that comes. Thread-safe;
// events come from the event loop, answers from the player's queue.
class PlayerControls
{
public:
	struct Shared
	{
		std::shared_ptr<DeckOutput> deck;
		DeckOutput::Connection connection;
		OfflineImages images;
		// The presses that add up, of every player's keys (labels differ by context).
		WaitingPresses* waiting;
		// The one decoder of every player's cover art.
		ArtDecoder* art;
	};

	PlayerControls(std::shared_ptr<VlcPlayer> inPlayer, Shared inShared);
	~PlayerControls();

	PlayerControls(const PlayerControls&) = delete;
	PlayerControls& operator=(const PlayerControls&) = delete;

	VlcPlayer& player() { return *mPlayer; }

	// A control appears; inAsk (if any) is what its appearance asks of the host, sent once its
	// rows have it and before its look and dials show.
	void appear(const std::string& inAction, const std::string& inContext, const nlohmann::json& inSettings,
	            ConnectionHealth::Clock::time_point inNow, const std::function<void()>& inAsk = nullptr);
	void disappear(const std::string& inAction, const std::string& inContext);
	void changeSettings(const std::string& inAction, const std::string& inContext, const nlohmann::json& inSettings,
	                    ConnectionHealth::Clock::time_point inNow);
	bool empty() const { return mFollowed.empty(); }

	// inTimes presses at once (a held key's repeats that fell due together) are one press of a key
	// that adds up, inTimes presses of it, and inTimes presses of any other key.
	void keyDown(const std::string& inAction, const std::string& inContext, const nlohmann::json& inPayload,
	             int inTimes = 1);
	void rotate(const std::string& inAction, const std::string& inContext, const nlohmann::json& inPayload);
	void dialDown(const std::string& inAction, const std::string& inContext);
	void tap(const std::string& inAction, const std::string& inContext);

	// A tick of the polling: a status request when the player's is due.
	void poll(ConnectionHealth::Clock::time_point inNow);
	// A status request at once, on the queue: new settings, VLC started, the system woke up.
	void refresh();
	// A status request now, on the caller's thread, and its answer (nothing without a password).
	void pollNow();
	// VLC ended: the offline look at once.
	void vlcEnded();
	// A press as the queue runs it, on the caller's thread: the request and its answer, and the
	// follow-up polls of a command that moves the player.
	void press(const std::string& inAction, const std::string& inContext, const nlohmann::json& inPayload,
	           int inTimes);
	// An answer to the request named inLabel: the keys' look and display, then the settings
	// pages' feedback.
	void answered(const std::string& inLabel, const VlcAnswer& inAnswer, bool inLookChanged);
	// Feeds the player's view with a status and shows it on every control, asking nothing.
	void showStatus(const VlcStatus& inStatus);
	// The clock's second: the time keys and seek strips count on.
	bool ticks() const;
	void tick(ConnectionHealth::Clock::time_point inNow);
	// A drop report of the player's queue.
	void dropped(const std::string& inLabel);

	// Refuses further requests and waits for the one in flight.
	void stop();

private:
	// What a poll's answer does: the controls show it.
	VlcPlayer::Show showPoll();
	using Request = KeyActions::Request;

	bool sendRequest(const std::string& inLabel, const Request& inRequest);
	// A title key that shows cover art gets the current item's at once, not with the next poll.
	void postArtFetch(const std::string& inAction, const nlohmann::json& inSettings);
	// Asks for the current item's art when a title key wants it, and shows it made into a key image.
	void fetchArt();
	// With mAnswersMutex held.
	void showLook();
	KeyActions::Sink sink() const;
	std::string labelOf(const std::string& inWhat) const { return mPlayer->labelOf(inWhat); }

	const std::shared_ptr<VlcPlayer> mPlayer;
	const Shared mShared;
	// Answers reach the controls whole and one at a time; guards the look.
	std::mutex mAnswersMutex;
	FollowedControls mFollowed;
	KeyActions mKeys;
	std::unique_ptr<DialController> mDials;
	OfflineLook mLook;
};
