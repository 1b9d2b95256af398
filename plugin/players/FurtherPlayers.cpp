/*
 * Routes each control, by its context, either to the further player that its settings name or to
 * the first player's callbacks. apply() brings the set of players in line with the settings and
 * moves the controls whose owner changed by it, while appear(), changeSettings() and disappear()
 * keep the route table and tell the caller whether a further player took the event. One mutex
 * guards the routes, the controls, the retired controls and the open settings pages. Polling,
 * ticking and waiting work on a copied list once that mutex is let go.
 */
#include "plugin/players/FurtherPlayers.h"

#include <algorithm>
#include <utility>

#include "plugin/controls/ControlSettings.h"
#include "plugin/deck/FollowedControls.h"

FurtherPlayers::FurtherPlayers(PlayerControls::Shared inShared, VlcPlayer::Setup inSetup, First inFirst)
    : mShared(std::move(inShared)), mFirst(std::move(inFirst)), mPlayers(std::move(inSetup))
{
}

FurtherPlayers::~FurtherPlayers()
{
	// After an explicit stop() the lists are empty, so this repeats only the stop of mPlayers.
	stop();
}

nlohmann::json FurtherPlayers::kept(const nlohmann::json& inSettings)
{
	// The size is that of the serialized text: 4096 bytes are kept, 4097 become an empty object.
	// Only the stored copy is cut down; a further player that gets the control directly still
	// receives the full settings.
	if (!inSettings.is_object() || inSettings.dump().size() > kMaxKeptSettings)
		return nlohmann::json::object();
	return inSettings;
}

std::string FurtherPlayers::ownerFor(const std::string& inChosen) const
{
	// An unknown id falls back to the first player. The route still remembers the chosen name, so
	// a player added later gets its controls.
	return mControls.count(inChosen) != 0 ? inChosen : "";
}

void FurtherPlayers::apply(const std::vector<PlayerSettings>& inPlayers, Clock::time_point inNow)
{
	// Done before mMutex is taken, so other threads can go on routing events meanwhile.
	const VlcPlayers::Applied applied = mPlayers.apply(inPlayers);
	std::vector<std::shared_ptr<PlayerControls>> changed;
	std::unique_lock<std::mutex> lock(mMutex);
	// Players gone: their controls go to the first player.
	for (auto entry = mControls.begin(); entry != mControls.end();)
	{
		if (mPlayers.find(entry->first) != nullptr)
		{
			++entry;
			continue;
		}
		// This copy keeps the controls alive past the erase. They enter mRetired before any route
		// moves, because leave() looks there for the controls of a removed player.
		const std::shared_ptr<PlayerControls> gone = entry->second;
		entry = mControls.erase(entry);
		mRetired.push_back(gone);
		// move() changes the route's value and not the map, so the iteration stays valid.
		for (auto& route : mRoutes)
			if (route.second.owner == gone->player().id())
				move(route.first, route.second, "", inNow);
	}
	// Queued jobs point at their PlayerControls without owning it, so a retired one is let go only
	// when it has no controls left and its queue is idle. One that is still busy waits for a later
	// apply() or for stop().
	mRetired.erase(std::remove_if(mRetired.begin(), mRetired.end(),
	                              [](const std::shared_ptr<PlayerControls>& inRetired) {
		                              return inRetired->empty() && inRetired->player().queue().idle();
	                              }),
	               mRetired.end());
	// New players: the controls that chose them come over.
	for (const std::shared_ptr<VlcPlayer>& player : applied.changed)
		if (mControls.count(player->id()) == 0)
			mControls.emplace(player->id(), std::make_shared<PlayerControls>(player, mShared));
	// A control that chose "b" while "b" was not there has the owner ""; once "b" is added,
	// ownerFor() gives "b" and the control moves over.
	for (auto& route : mRoutes)
		if (route.second.owner != ownerFor(route.second.chosen))
			move(route.first, route.second, ownerFor(route.second.chosen), inNow);
	// at() relies on the loop above having made an entry for each changed player.
	for (const std::shared_ptr<VlcPlayer>& player : applied.changed)
		changed.push_back(mControls.at(player->id()));
	lock.unlock();
	// A changed address or password is asked at once, as the first player's is; a request that
	// cannot be queued is reported through dropped(), which takes the lock.
	for (const std::shared_ptr<PlayerControls>& controls : changed)
		controls->poll(inNow);
}

void FurtherPlayers::move(const std::string& inContext, Route& ioRoute, const std::string& inOwner,
                          Clock::time_point inNow)
{
	// The old owner is read from ioRoute, so leaving has to come before the owner is overwritten.
	leave(inContext, ioRoute);
	ioRoute.owner = inOwner;
	if (inOwner.empty())
		mFirst.appear(ioRoute.action, inContext, ioRoute.settings);
	else
		mControls.at(inOwner)->appear(ioRoute.action, inContext, ioRoute.settings, inNow);
	if (mOpenInspectors.count(inContext) != 0)
		tellInspector(inContext, inOwner, true);
}

void FurtherPlayers::leave(const std::string& inContext, const Route& inRoute)
{
	if (mOpenInspectors.count(inContext) != 0)
		tellInspector(inContext, inRoute.owner, false);
	if (inRoute.owner.empty())
		return mFirst.disappear(inRoute.action, inContext);
	if (mControls.count(inRoute.owner) != 0)
		return mControls.at(inRoute.owner)->disappear(inRoute.action, inContext);
	// A removed player's: its controls forget the control too.
	for (const std::shared_ptr<PlayerControls>& retired : mRetired)
		if (retired->player().id() == inRoute.owner)
			retired->disappear(inRoute.action, inContext);
}

void FurtherPlayers::tellInspector(const std::string& inContext, const std::string& inOwner, bool inOpen)
{
	if (inOwner.empty())
		return mFirst.inspector(inContext, inOpen);
	const auto controls = mControls.find(inOwner);
	if (controls == mControls.end())
		return;  // a removed player's feedback has no one to tell
	ConnectionFeedback& feedback = controls->second->player().feedback();
	if (inOpen)
		feedback.opened(inContext);
	else
		feedback.closed(inContext);
}

bool FurtherPlayers::inspectorOpened(const std::string& inContext)
{
	std::lock_guard<std::mutex> lock(mMutex);
	// At the limit a further page is not remembered and will not follow a move, but the present
	// owner's feedback is still told below.
	if (mOpenInspectors.size() < ConnectionFeedback::kMaxOpen)
		mOpenInspectors.insert(inContext);
	const auto route = mRoutes.find(inContext);
	if (route == mRoutes.end() || route->second.owner.empty())
		return false;
	tellInspector(inContext, route->second.owner, true);
	return true;
}

void FurtherPlayers::inspectorClosed(const std::string& inContext)
{
	std::lock_guard<std::mutex> lock(mMutex);
	mOpenInspectors.erase(inContext);
	const auto route = mRoutes.find(inContext);
	if (route != mRoutes.end() && !route->second.owner.empty())
		tellInspector(inContext, route->second.owner, false);
}

bool FurtherPlayers::appear(const std::string& inAction, const std::string& inContext,
                            const nlohmann::json& inSettings, Clock::time_point inNow)
{
	std::lock_guard<std::mutex> lock(mMutex);
	// The limit turns away new contexts only; a known one is still updated when the table is full.
	// A control turned away has no route, so it stays with the first player and later settings do
	// not move it.
	if (mRoutes.count(inContext) == 0 && mRoutes.size() >= FollowedControls::kMaxControls)
		return false;
	const std::string chosen = ControlSettings::player(inSettings);
	const auto before = mRoutes.find(inContext);
	// Seen again without having gone: it leaves the player it had, when that is another.
	if (before != mRoutes.end() && before->second.owner != ownerFor(chosen))
		leave(inContext, before->second);
	// Replaced only now, since leave() needed the old route's owner and action.
	Route& route = mRoutes[inContext];
	route = Route{inAction, chosen, ownerFor(chosen), kept(inSettings)};
	if (route.owner.empty())
		return false;
	mControls.at(route.owner)->appear(inAction, inContext, inSettings, inNow);
	return true;
}

bool FurtherPlayers::disappear(const std::string& inAction, const std::string& inContext)
{
	std::lock_guard<std::mutex> lock(mMutex);
	const auto route = mRoutes.find(inContext);
	if (route == mRoutes.end())
		return false;
	// Copied, because erase() destroys the route that holds it.
	const std::string owner = route->second.owner;
	mRoutes.erase(route);
	if (owner.empty() || mControls.count(owner) == 0)
		return false;
	mControls.at(owner)->disappear(inAction, inContext);
	return true;
}

bool FurtherPlayers::changeSettings(const std::string& inAction, const std::string& inContext,
                                    const nlohmann::json& inSettings, Clock::time_point inNow)
{
	std::lock_guard<std::mutex> lock(mMutex);
	const auto found = mRoutes.find(inContext);
	if (found == mRoutes.end())
		return false;
	Route& route = found->second;
	// The route is filled in before move(), which hands its action and settings to the new owner.
	// Its owner is left alone here, as move() still has to take the control away from that one.
	route.action = inAction;
	route.chosen = ControlSettings::player(inSettings);
	route.settings = kept(inSettings);
	const std::string owner = ownerFor(route.chosen);
	if (owner != route.owner)
		move(inContext, route, owner, inNow);
	else if (!owner.empty())
		mControls.at(owner)->changeSettings(inAction, inContext, inSettings, inNow);
	// Also false when the control has just moved to the first player, whose appear callback has
	// then already been given the kept settings.
	return !owner.empty();
}

std::shared_ptr<PlayerControls> FurtherPlayers::controlsOf(const std::string& inContext) const
{
	std::lock_guard<std::mutex> lock(mMutex);
	const auto route = mRoutes.find(inContext);
	if (route == mRoutes.end() || route->second.owner.empty())
		return nullptr;
	// The shared pointer keeps the controls alive for the caller even if apply() retires them
	// meanwhile.
	const auto controls = mControls.find(route->second.owner);
	return controls != mControls.end() ? controls->second : nullptr;
}

std::vector<std::shared_ptr<PlayerControls>> FurtherPlayers::allControls() const
{
	// The copy lets callers walk the players without holding the lock. Retired controls are not
	// part of it.
	std::lock_guard<std::mutex> lock(mMutex);
	std::vector<std::shared_ptr<PlayerControls>> all;
	for (const auto& entry : mControls)
		all.push_back(entry.second);
	return all;
}

void FurtherPlayers::poll(Clock::time_point inNow)
{
	for (const std::shared_ptr<PlayerControls>& controls : allControls())
		controls->poll(inNow);
}

void FurtherPlayers::resume()
{
	for (const std::shared_ptr<PlayerControls>& controls : allControls())
	{
		// Each player's health starts afresh, but a status request goes out only where there are
		// controls to show the answer.
		controls->player().resume();
		if (!controls->empty())
			controls->refresh();
	}
}

bool FurtherPlayers::ticks() const
{
	const std::vector<std::shared_ptr<PlayerControls>> all = allControls();
	return std::any_of(all.begin(), all.end(),
	                   [](const std::shared_ptr<PlayerControls>& inControls) { return inControls->ticks(); });
}

void FurtherPlayers::tick(Clock::time_point inNow)
{
	for (const std::shared_ptr<PlayerControls>& controls : allControls())
		controls->tick(inNow);
}

void FurtherPlayers::dropped(const std::string& inLabel)
{
	for (const std::shared_ptr<PlayerControls>& controls : allControls())
		controls->dropped(inLabel);
}

void FurtherPlayers::waitUntilIdle()
{
	for (const std::shared_ptr<PlayerControls>& controls : allControls())
		controls->player().queue().waitUntilIdle();
}

void FurtherPlayers::stop()
{
	// The lists are emptied under the lock and the players stopped outside it, as stopping waits
	// for requests in flight. Retired controls are included, since their last request may still be
	// running.
	std::vector<std::shared_ptr<PlayerControls>> all;
	{
		std::lock_guard<std::mutex> lock(mMutex);
		for (auto& entry : mControls)
			all.push_back(std::move(entry.second));
		all.insert(all.end(), mRetired.begin(), mRetired.end());
		mControls.clear();
		mRetired.clear();
		mRoutes.clear();
	}
	for (const std::shared_ptr<PlayerControls>& controls : all)
		controls->stop();
	// The local list still owns the controls here, so the objects that jobs point at exist until
	// both stops are done.
	mPlayers.stop();
}
