#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "plugin/players/PlayerSettings.h"
#include "plugin/players/VlcPlayer.h"

class RequestPool;

// The one list of the players of the global settings, by id: the first player (id "", the
// settings' top-level members) is its front entry and is always there, from the client's defaults
// until the settings arrive; the further players come and go with the settings. One RequestPool
// serves them all, with a thread for every player that has work (see RequestPool).
//
//     VlcPlayers players(setup);
//     const VlcPlayers::Applied applied = players.apply(PlayerSettings::readAll(settings, dropped), now);
//     for (auto& player : applied.refresh) ... ask for its status at once ...
//     for (auto& context : applied.orphans) ... the control falls back to the first player ...
//     auto player = players.find(controlSettings.player);  // nothing: the control uses the front
//
// Thread-safe.
class VlcPlayers
{
public:
	explicit VlcPlayers(VlcPlayer::Setup inSetup);
	~VlcPlayers();

	VlcPlayers(const VlcPlayers&) = delete;
	VlcPlayers& operator=(const VlcPlayers&) = delete;

	struct Applied
	{
		// The players that are new or whose address or password changed.
		std::vector<std::shared_ptr<VlcPlayer>> changed;
		// The players that are to ask for their status at once (VlcPlayer::apply).
		std::vector<std::shared_ptr<VlcPlayer>> refresh;
		// The visible controls of the players that were removed.
		std::set<std::string> orphans;
	};
	// Takes the players of the settings, the first one first; a further player no longer named
	// is closed and forgotten. The first player is among the changed ones when its address or
	// password changed.
	Applied apply(const std::vector<PlayerSettings>& inPlayers, VlcPlayer::Clock::time_point inNow);
	Applied apply(const std::vector<PlayerSettings>& inPlayers) { return apply(inPlayers, VlcPlayer::Clock::now()); }

	// The first player: the list's front entry.
	const std::shared_ptr<VlcPlayer>& front() const { return mFront; }
	// The player with that id ("" the first); nothing for an id that names no player (its
	// controls use the first).
	std::shared_ptr<VlcPlayer> find(const std::string& inId) const;
	// Every player, the first one first.
	std::vector<std::shared_ptr<VlcPlayer>> all() const;
	// Whether there is no player beside the first.
	bool empty() const;

	// Stops every player (waiting for their jobs in flight) and the pool.
	void stop();

private:
	const VlcPlayer::Setup mSetup;
	const std::unique_ptr<RequestPool> mPool;
	const std::shared_ptr<VlcPlayer> mFront;
	mutable std::mutex mMutex;
	std::map<std::string, std::shared_ptr<VlcPlayer>> mPlayers;  // the further ones
};
