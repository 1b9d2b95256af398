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

// The further players of the global settings (every player but the first), by id, served by one
// RequestPool of a fixed size. The pool's threads start with the first further player: a set-up
// with one VLC runs none.
//
//     VlcPlayers players(setup);
//     const VlcPlayers::Applied applied = players.apply(PlayerSettings::readAll(settings, dropped));
//     for (auto& player : applied.changed) ... refresh its status ...
//     for (auto& context : applied.orphans) ... the control falls back to the first player ...
//     if (auto player = players.find(controlSettings.player)) ... else the first player ...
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
		// The visible controls of the players that were removed.
		std::set<std::string> orphans;
	};
	// Takes the players of the settings (the first, which is not kept here, included); a player
	// no longer named is closed and forgotten.
	Applied apply(const std::vector<PlayerSettings>& inPlayers);

	// The further player with that id; nothing for the first player ("") and for an id that
	// names no player (its controls use the first).
	std::shared_ptr<VlcPlayer> find(const std::string& inId) const;
	std::vector<std::shared_ptr<VlcPlayer>> all() const;
	bool empty() const;

	// Stops every player (waiting for their jobs in flight) and the pool.
	void stop();

private:
	const VlcPlayer::Setup mSetup;
	mutable std::mutex mMutex;
	std::unique_ptr<RequestPool> mPool;
	std::map<std::string, std::shared_ptr<VlcPlayer>> mPlayers;
};
