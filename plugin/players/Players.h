#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "plugin/players/PlayerControls.h"
#include "plugin/players/PlayerSettings.h"
#include "plugin/players/VlcPlayers.h"

// Every player of the global settings with its controls (PlayerControls), and which player each
// visible control uses: a control whose "player" setting names a further player that the global
// settings hold is that player's; every other control, one that names none ("") or a player that
// is not there, is the first player's, the front of the list. When the global settings add or
// remove a player, or a control's settings name another, the control moves: it disappears from
// the one and appears at the other. Every player takes the same path; none is special here.
//
//     Players players(shared, setup);
//     players.apply(PlayerSettings::readAll(settings, dropped), now);  // didReceiveGlobalSettings
//     players.appear(action, context, settings, now);                   // willAppear
//     players.controlsOf(context)->keyDown(action, context, payload);   // keyDown
//     players.poll(now);                                                // every tick of the polling
//
// Called on the event loop, the clock and the players' threads; thread-safe.
class Players
{
public:
	using Clock = ConnectionHealth::Clock;

	// The longest settings kept for a control that may move (a control's settings are a few
	// members; longer ones move as the defaults).
	static constexpr std::size_t kMaxKeptSettings = 4096;

	Players(PlayerControls::Shared inShared, VlcPlayer::Setup inSetup);
	~Players();

	Players(const Players&) = delete;
	Players& operator=(const Players&) = delete;

	// The players of the global settings: new ones start, removed ones stop, those whose
	// settings call for it (VlcPlayer::apply) are asked for their status at once, and controls
	// move to where their player is.
	void apply(const std::vector<PlayerSettings>& inPlayers, Clock::time_point inNow);
	// The application was asked for the global settings.
	void askedForSettings(Clock::time_point inNow);
	// The first player, the front of the list.
	const std::shared_ptr<VlcPlayer>& front() const { return mPlayers.front(); }

	// Why a control that appears now is not followed, for the log; empty when it is.
	std::string refusal(const std::string& inAction, const std::string& inContext) const;
	// A control appeared: it goes to the player its settings name (inAsk as PlayerControls::appear).
	void appear(const std::string& inAction, const std::string& inContext, const nlohmann::json& inSettings,
	            Clock::time_point inNow, const std::function<void()>& inAsk = nullptr);
	void disappear(const std::string& inAction, const std::string& inContext);
	// A control's settings changed, which may move it.
	void changeSettings(const std::string& inAction, const std::string& inContext, const nlohmann::json& inSettings,
	                    Clock::time_point inNow);
	// The controls of the player that the control is one of. A control that is not followed (a
	// press of a basic key needs nothing of its control) uses the player that its event's
	// settings name, inChosen, or the first.
	std::shared_ptr<PlayerControls> controlsOf(const std::string& inContext, const std::string& inChosen = "") const;
	// A control's settings page opened or closed: it follows the control when it moves.
	void inspectorOpened(const std::string& inContext);
	void inspectorClosed(const std::string& inContext);

	void poll(Clock::time_point inNow);
	// The system woke up: every player polls again at once.
	void resume();
	// VLC started or ended on this computer: news for the players whose address is this
	// computer's (isThisComputer), the first or not. Started, they poll again at once; ended,
	// their keys take the offline look at once.
	void vlcStarted();
	void vlcEnded();
	// Wakes every player's queue (an art decode ended).
	void wakeQueues();
	bool ticks() const;
	void tick(Clock::time_point inNow);
	// A drop report of a player's queue.
	void dropped(const std::string& inLabel);
	// Returns once the requests handed to the players so far have ended.
	void waitUntilIdle();
	// Stops every player, waiting for the requests in flight.
	void stop();

private:
	struct Route
	{
		std::string action;
		std::string chosen;  // the player its settings name
		std::string owner;   // the player that has it: chosen, or "" for the first
		nlohmann::json settings;
	};

	// The player that a control choosing inChosen goes to now; with mMutex held.
	std::string ownerFor(const std::string& inChosen) const;
	// Moves the control to inOwner; with mMutex held.
	void move(const std::string& inContext, Route& ioRoute, const std::string& inOwner, Clock::time_point inNow);
	// The control leaves its owner; with mMutex held.
	void leave(const std::string& inContext, const Route& inRoute);
	// The feedback of the control's owner learns of its open settings page; with mMutex held.
	void tellInspector(const std::string& inContext, const std::string& inOwner, bool inOpen);
	// Every player's controls, from the list that publish() leaves: it takes mListMutex alone, so
	// that a drop report of a request handed over with mMutex held (a control that moves posts
	// its art) reaches the controls without taking mMutex again.
	std::vector<std::shared_ptr<PlayerControls>> allControls() const;
	// Makes the list of every player's controls mControls' again; with mMutex held.
	void publish();
	static nlohmann::json kept(const nlohmann::json& inSettings);

	// What every player's controls do to every player that has controls.
	void forEach(const std::function<void(PlayerControls&)>& inDo) const;

	const PlayerControls::Shared mShared;
	VlcPlayers mPlayers;

	mutable std::mutex mMutex;
	std::map<std::string, std::shared_ptr<PlayerControls>> mControls;  // by player id, the first's at ""
	std::map<std::string, Route> mRoutes;                              // by context
	std::set<std::string> mOpenInspectors;                             // at most ConnectionFeedback::kMaxOpen
	mutable std::mutex mListMutex;  // taken after mMutex, never before it
	std::vector<std::shared_ptr<PlayerControls>> mList;
	// Removed players' controls, kept until their request in flight has ended.
	std::vector<std::shared_ptr<PlayerControls>> mRetired;
};
