#include "plugin/players/VlcPlayers.h"

#include <utility>

#include "plugin/players/RequestPool.h"

VlcPlayers::VlcPlayers(VlcPlayer::Setup inSetup) : mSetup(std::move(inSetup))
{
}

VlcPlayers::~VlcPlayers()
{
	stop();
}

VlcPlayers::Applied VlcPlayers::apply(const std::vector<PlayerSettings>& inPlayers)
{
	Applied applied;
	std::vector<std::shared_ptr<VlcPlayer>> removed;
	{
		std::lock_guard<std::mutex> lock(mMutex);
		std::map<std::string, std::shared_ptr<VlcPlayer>> kept;
		for (const PlayerSettings& settings : inPlayers)
		{
			if (settings.id.empty())
				continue;
			auto found = mPlayers.find(settings.id);
			if (found != mPlayers.end())
			{
				if (found->second->apply(settings))
					applied.changed.push_back(found->second);
				kept.insert(*found);
				mPlayers.erase(found);
				continue;
			}
			if (!mPool)
				mPool = std::make_unique<RequestPool>(RequestPool::kThreads);
			auto player = std::make_shared<VlcPlayer>(settings, *mPool, mSetup);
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
	std::lock_guard<std::mutex> lock(mMutex);
	const auto found = mPlayers.find(inId);
	return found != mPlayers.end() ? found->second : nullptr;
}

std::vector<std::shared_ptr<VlcPlayer>> VlcPlayers::all() const
{
	std::lock_guard<std::mutex> lock(mMutex);
	std::vector<std::shared_ptr<VlcPlayer>> players;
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
	std::map<std::string, std::shared_ptr<VlcPlayer>> players;
	std::unique_ptr<RequestPool> pool;
	{
		std::lock_guard<std::mutex> lock(mMutex);
		players.swap(mPlayers);
		pool = std::move(mPool);
	}
	for (auto& entry : players)
		entry.second->stop();
	players.clear();
	if (pool)
		pool->stop();
}
