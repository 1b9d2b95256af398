/*
 * Turns each new list of settings into the set of live players: an entry whose id is known updates
 * its player in place, a new id gets a new player, and players left unnamed are closed. All of
 * them are built on the same pool and setup. The mutex guards the map of further players; the
 * pointer to the front player is const, so it is read without the lock. Closing and stopping run
 * after the lock is released, on players already taken out of the map.
 */
#include "plugin/players/VlcPlayers.h"

#include <utility>

#include "plugin/players/RequestPool.h"

namespace
{
// The first player until the settings arrive: the client's defaults, no password.
PlayerSettings firstDefaults()
{
	return PlayerSettings{"", "", "127.0.0.1", "8080", ""};
}
}

VlcPlayers::VlcPlayers(VlcPlayer::Setup inSetup)
    : mSetup(std::move(inSetup)), mPool(std::make_unique<RequestPool>(RequestPool::kThreads)),
      mFront(std::make_shared<VlcPlayer>(firstDefaults(), *mPool, mSetup))
{
}

VlcPlayers::~VlcPlayers()
{
	stop();
}

VlcPlayers::Applied VlcPlayers::apply(const std::vector<PlayerSettings>& inPlayers,
                                      VlcPlayer::Clock::time_point inNow)
{
	Applied applied;
	std::vector<std::shared_ptr<VlcPlayer>> removed;
	// Applies inSettings to a player that was there before.
	const auto applyTo = [&](const std::shared_ptr<VlcPlayer>& inPlayer, const PlayerSettings& inSettings) {
		// Read before apply() below, so that the new settings are compared with the old endpoint.
		const PlayerSettings before = inPlayer->settings();
		if (inPlayer->apply(inSettings, inNow))
			applied.refresh.push_back(inPlayer);
		if (!before.sameEndpoint(inSettings))
			applied.changed.push_back(inPlayer);
	};
	{
		std::lock_guard<std::mutex> lock(mMutex);
		std::map<std::string, std::shared_ptr<VlcPlayer>> kept;
		for (const PlayerSettings& settings : inPlayers)
		{
			if (settings.id.empty())
			{
				applyTo(mFront, settings);
				continue;
			}
			auto found = mPlayers.find(settings.id);
			if (found != mPlayers.end())
			{
				applyTo(found->second, settings);
				kept.insert(*found);
				// Each player found again leaves the old map, so what remains there after the loop
				// is the players the settings no longer name.
				mPlayers.erase(found);
				continue;
			}
			auto player = std::make_shared<VlcPlayer>(settings, *mPool, mSetup);
			if (player->apply(settings, inNow))
				applied.refresh.push_back(player);
			applied.changed.push_back(player);
			kept.emplace(settings.id, std::move(player));
		}
		for (auto& left : mPlayers)
			removed.push_back(std::move(left.second));
		mPlayers.swap(kept);
	}
	// Outside the lock: a removed player's job in flight may still ask for players.
	for (const std::shared_ptr<VlcPlayer>& player : removed)
	{
		const std::set<std::string> controls = player->controls();
		applied.orphans.insert(controls.begin(), controls.end());
		player->queue().close();
	}
	return applied;
}

std::shared_ptr<VlcPlayer> VlcPlayers::find(const std::string& inId) const
{
	if (inId.empty())
		return mFront;
	std::lock_guard<std::mutex> lock(mMutex);
	const auto found = mPlayers.find(inId);
	return found != mPlayers.end() ? found->second : nullptr;
}

std::vector<std::shared_ptr<VlcPlayer>> VlcPlayers::all() const
{
	std::lock_guard<std::mutex> lock(mMutex);
	std::vector<std::shared_ptr<VlcPlayer>> players{mFront};
	for (const auto& entry : mPlayers)
		players.push_back(entry.second);
	return players;
}

bool VlcPlayers::empty() const
{
	std::lock_guard<std::mutex> lock(mMutex);
	return mPlayers.empty();
}

void VlcPlayers::stop()
{
	// Swapping the map out under the lock lets the waits below run without it, and a second stop()
	// finds no further players.
	std::map<std::string, std::shared_ptr<VlcPlayer>> players;
	{
		std::lock_guard<std::mutex> lock(mMutex);
		players.swap(mPlayers);
	}
	mFront->stop();
	for (auto& entry : players)
		entry.second->stop();
	players.clear();
	// Last, because the players were built on this pool and have all stopped by now.
	mPool->stop();
}
