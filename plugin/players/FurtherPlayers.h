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

// Which player each visible control uses, and the controls of the further players: a control
// whose "player" setting names a further player that the global settings hold is that player's
// (PlayerControls); every other control, one that names none ("") or a player that is not
// there, is the first player's, which the plugin object keeps as it always has. When the global
// settings add or remove a player, or a control's settings name another, the control moves:
// it disappears from the one and appears at the other.
//
//     FurtherPlayers further(shared, setup, {appearAtFirst, disappearAtFirst});
//     further.apply(PlayerSettings::readAll(settings, dropped), now);  // didReceiveGlobalSettings
//     if (!further.appear(action, context, settings, now)) ... the first player's ...
//     if (auto controls = further.controlsOf(context)) controls->keyDown(action, context, payload);
//     further.poll(now);  // every tick of the polling
//
// Called on the event loop, the clock and the polling's threads; thread-safe.
class FurtherPlayers
{
public:
	using Clock = ConnectionHealth::Clock;

	// The first player's side: a control that moves to it, or away from it.
	struct First
	{
		std::function<void(const std::string& inAction, const std::string& inContext, const nlohmann::json& inSettings)>
		    appear;
		std::function<void(const std::string& inAction, const std::string& inContext)> disappear;
		// Its settings page feedback: a moved control's open settings page, opened or closed.
		std::function<void(const std::string& inContext, bool inOpen)> inspector;
	};

	// The longest settings kept for a control that may move (a control's settings are a few
	// members; longer ones move as the defaults).
	static constexpr std::size_t kMaxKeptSettings = 4096;

	FurtherPlayers(PlayerControls::Shared inShared, VlcPlayer::Setup inSetup, First inFirst);
	~FurtherPlayers();

	FurtherPlayers(const FurtherPlayers&) = delete;
	FurtherPlayers& operator=(const FurtherPlayers&) = delete;

	// The players of the global settings: new ones start, removed ones stop, changed ones are
	// asked for their status at once, and controls move to where their player is.
	void apply(const std::vector<PlayerSettings>& inPlayers, Clock::time_point inNow);

	// A control appeared; true when a further player has it (the first player then does not).
	bool appear(const std::string& inAction, const std::string& inContext, const nlohmann::json& inSettings,
	            Clock::time_point inNow);
	// True when it was a further player's.
	bool disappear(const std::string& inAction, const std::string& inContext);
	// A control's settings changed, which may move it; true when a further player has it now.
	bool changeSettings(const std::string& inAction, const std::string& inContext, const nlohmann::json& inSettings,
	                    Clock::time_point inNow);
	// The further player's controls that the control is one of; nothing for the first player's.
	std::shared_ptr<PlayerControls> controlsOf(const std::string& inContext) const;
	// A control's settings page opened or closed: it follows the control when it moves. True
	// when a further player's feedback took it (the first player's takes it otherwise).
	bool inspectorOpened(const std::string& inContext);
	void inspectorClosed(const std::string& inContext);

	void poll(Clock::time_point inNow);
	// VLC started or the system woke up: every further player polls again at once.
	void resume();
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
	// Moves the control to inOwner; with mMutex held (the first player's side takes none of it).
	void move(const std::string& inContext, Route& ioRoute, const std::string& inOwner, Clock::time_point inNow);
	// The control leaves its owner; with mMutex held.
	void leave(const std::string& inContext, const Route& inRoute);
	// The feedback of the control's owner learns of its open settings page; with mMutex held.
	void tellInspector(const std::string& inContext, const std::string& inOwner, bool inOpen);
	std::vector<std::shared_ptr<PlayerControls>> allControls() const;
	static nlohmann::json kept(const nlohmann::json& inSettings);

	const PlayerControls::Shared mShared;
	const First mFirst;
	VlcPlayers mPlayers;

	mutable std::mutex mMutex;
	std::map<std::string, std::shared_ptr<PlayerControls>> mControls;  // by player id
	std::map<std::string, Route> mRoutes;                              // by context
	std::set<std::string> mOpenInspectors;                             // at most ConnectionFeedback::kMaxOpen
	// Removed players' controls, kept until their request in flight has ended.
	std::vector<std::shared_ptr<PlayerControls>> mRetired;
};
