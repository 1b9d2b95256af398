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

class DialController;
class ESDConnectionManager;
class WaitingPresses;

// The keys and dials of one further player (VlcPlayer): their rows, read from the player's own
// view; their presses, turns and polls on the player's queue; the player's offline look on them
// alone; the state and diagnosis for their settings pages. The first player's controls are the
// plugin object's own; these work as those do, player by player.
//
//     PlayerControls controls(player, {deck, connection, images, &waitingPresses});
//     controls.appear(action, context, settings, now);   // willAppear of a key of the player
//     controls.keyDown(action, context, payload);        // keyDown: on the player's queue
//     controls.poll(now);                                // every tick of the polling
//     controls.tick(now);                                // every second: time keys, seek strips
//
// Their title keys' cover art is fetched and decoded on the player's own queue, one decode at a
// time for all further players (the first player's art decoder stays its own). Thread-safe;
// events come from the event loop, answers from the pool.
class PlayerControls
{
public:
	struct Shared
	{
		std::shared_ptr<DeckOutput> deck;
		DeckOutput::Connection connection;
		OfflineImages images;
		// The presses that add up, shared with the first player's keys (labels differ by context).
		WaitingPresses* waiting;
	};

	PlayerControls(std::shared_ptr<VlcPlayer> inPlayer, Shared inShared);
	~PlayerControls();

	PlayerControls(const PlayerControls&) = delete;
	PlayerControls& operator=(const PlayerControls&) = delete;

	VlcPlayer& player() { return *mPlayer; }

	void appear(const std::string& inAction, const std::string& inContext, const nlohmann::json& inSettings,
	            ConnectionHealth::Clock::time_point inNow);
	void disappear(const std::string& inAction, const std::string& inContext);
	void changeSettings(const std::string& inAction, const std::string& inContext, const nlohmann::json& inSettings,
	                    ConnectionHealth::Clock::time_point inNow);
	bool empty() const { return mFollowed.empty(); }

	void keyDown(const std::string& inAction, const std::string& inContext, const nlohmann::json& inPayload);
	void rotate(const std::string& inAction, const std::string& inContext, const nlohmann::json& inPayload);
	void dialDown(const std::string& inAction, const std::string& inContext);
	void tap(const std::string& inAction, const std::string& inContext);

	// A tick of the polling: a status request when the player's is due.
	void poll(ConnectionHealth::Clock::time_point inNow);
	// A status request at once: new settings, VLC started, the system woke up.
	void refresh();
	// The clock's second: the time keys and seek strips count on.
	bool ticks() const;
	void tick(ConnectionHealth::Clock::time_point inNow);
	// A drop report of the player's queue.
	void dropped(const std::string& inLabel);

	// Refuses further requests and waits for the one in flight.
	void stop();

private:
	using Request = KeyActions::Request;

	void press(const std::string& inAction, const std::string& inContext, const nlohmann::json& inPayload,
	           int inTimes);
	bool sendRequest(const std::string& inLabel, const Request& inRequest);
	void answered(const std::string& inLabel, const VlcAnswer& inAnswer, bool inLookChanged);
	void showStatus(const VlcStatus& inStatus);
	// A title key that shows cover art gets the current item's at once, not with the next poll.
	void postArtFetch(const std::string& inAction, const nlohmann::json& inSettings);
	// Asks for the current item's art when a title key wants it, and shows it made into a key image.
	void fetchArt();
	// With mAnswersMutex held.
	void showLook();
	KeyActions::Sink sink() const;
	std::string labelOf(const std::string& inWhat) const;

	const std::shared_ptr<VlcPlayer> mPlayer;
	const Shared mShared;
	// Answers reach the controls whole and one at a time; guards the look.
	std::mutex mAnswersMutex;
	FollowedControls mFollowed;
	KeyActions mKeys;
	std::unique_ptr<DialController> mDials;
	OfflineLook mLook;
};
