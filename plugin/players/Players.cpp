/*
 * Routes each visible control to the controls of the player it uses and keeps that routing right
 * as players come and go. mControls maps player ids to their controls and mRoutes maps contexts to
 * the owning player's id; appear(), changeSettings() and apply() compare a route's owner with
 * ownerFor() and move the control when they differ. Routing happens under mMutex, while polls,
 * ticks and drop reports walk the separate list that publish() leaves. Changes to mControls must
 * therefore be followed by publish(), or those calls miss a player.
 */
#include "plugin/players/Players.h"

#include <algorithm>
#include <utility>

#include "plugin/controls/ControlSettings.h"
#include "plugin/deck/FollowedControls.h"

Players::Players(PlayerControls::Shared inShared, VlcPlayer::Setup inSetup)
    : mShared(std::move(inShared)), mPlayers(std::move(inSetup))
{
	mControls.emplace("", std::make_shared<PlayerControls>(mPlayers.front(), mShared));
	publish();
}

void Players::publish()
{
	std::vector<std::shared_ptr<PlayerControls>> list;
	for (const auto& entry : mControls)
		list.push_back(entry.second);
	std::lock_guard<std::mutex> lock(mListMutex);
	// The old list leaves through the local variable, which outlives the lock, so its pointers are
	// released after mListMutex is.
	mList.swap(list);
}

Players::~Players()
{
	stop();
}

nlohmann::json Players::kept(const nlohmann::json& inSettings)
{
	// Settings whose compact JSON text exceeds 4096 bytes are replaced by an empty object. This
	// affects only the copy kept for a later move: appear() passes the full settings on.
	if (!inSettings.is_object() || inSettings.dump().size() > kMaxKeptSettings)
		return nlohmann::json::object();
	return inSettings;
}

std::string Players::ownerFor(const std::string& inChosen) const
{
	// An unknown id falls back to the first player while the route's chosen id stays as it was,
	// which is what lets the control return when that player is added.
	return mControls.count(inChosen) != 0 ? inChosen : "";
}

void Players::apply(const std::vector<PlayerSettings>& inPlayers, Clock::time_point inNow)
{
	const VlcPlayers::Applied applied = mPlayers.apply(inPlayers, inNow);
	std::vector<std::shared_ptr<PlayerControls>> refresh;
	std::unique_lock<std::mutex> lock(mMutex);
	// Players gone: their controls go to the first player.
	for (auto entry = mControls.begin(); entry != mControls.end();)
	{
		if (mPlayers.find(entry->first) != nullptr)
		{
			++entry;
			continue;
		}
		// The pointer keeps the controls alive past the erase. They must be in mRetired before the
		// routes move, because leave() looks there for an owner that mControls no longer has.
		const std::shared_ptr<PlayerControls> gone = entry->second;
		entry = mControls.erase(entry);
		mRetired.push_back(gone);
		for (auto& route : mRoutes)
			if (route.second.owner == gone->player().id())
				move(route.first, route.second, "", inNow);
	}
	// Retired controls go once they have no keys or dials left and their queue is idle. Those
	// still busy now stay until a later apply() finds them idle, or until stop().
	mRetired.erase(std::remove_if(mRetired.begin(), mRetired.end(),
	                              [](const std::shared_ptr<PlayerControls>& inRetired) {
		                              return inRetired->empty() && inRetired->player().queue().idle();
	                              }),
	               mRetired.end());
	// New players: the controls that chose them come over.
	for (const std::shared_ptr<VlcPlayer>& player : applied.changed)
		if (mControls.count(player->id()) == 0)
			mControls.emplace(player->id(), std::make_shared<PlayerControls>(player, mShared));
	publish();
	// A control that chose "0a1b2c3d" before that player existed has owner "". Now that mControls
	// holds the id, ownerFor() returns "0a1b2c3d" and the control moves there.
	for (auto& route : mRoutes)
		if (route.second.owner != ownerFor(route.second.chosen))
			move(route.first, route.second, ownerFor(route.second.chosen), inNow);
	for (const std::shared_ptr<VlcPlayer>& player : applied.refresh)
		refresh.push_back(mControls.at(player->id()));
	// The refreshes run without mMutex, so other threads can route meanwhile; the shared pointers
	// in the local list keep the controls alive even if another apply() removes them.
	lock.unlock();
	// Each asks its player at once.
	for (const std::shared_ptr<PlayerControls>& controls : refresh)
		controls->refresh();
}

void Players::askedForSettings(Clock::time_point inNow)
{
	for (const std::shared_ptr<VlcPlayer>& player : mPlayers.all())
		player->askedForSettings(inNow);
}

std::string Players::refusal(const std::string& inAction, const std::string& inContext) const
{
	std::lock_guard<std::mutex> lock(mMutex);
	return FollowedControls::refusal(inAction, inContext, mRoutes.size(), mRoutes.count(inContext) != 0);
}

void Players::move(const std::string& inContext, Route& ioRoute, const std::string& inOwner,
                          Clock::time_point inNow)
{
	// Has to come before the owner changes, since leave() finds the old player through the route.
	// The new player then gets the kept settings, so the caller must have updated those first.
	leave(inContext, ioRoute);
	ioRoute.owner = inOwner;
	mControls.at(inOwner)->appear(ioRoute.action, inContext, ioRoute.settings, inNow);
	if (mOpenInspectors.count(inContext) != 0)
		tellInspector(inContext, inOwner, true);
}

void Players::leave(const std::string& inContext, const Route& inRoute)
{
	// The old owner hears that the page closed, but the context stays in mOpenInspectors, from
	// which move() knows to open it at the new owner.
	if (mOpenInspectors.count(inContext) != 0)
		tellInspector(inContext, inRoute.owner, false);
	if (mControls.count(inRoute.owner) != 0)
		return mControls.at(inRoute.owner)->disappear(inRoute.action, inContext);
	// A removed player's: its controls forget the control too.
	for (const std::shared_ptr<PlayerControls>& retired : mRetired)
		if (retired->player().id() == inRoute.owner)
			retired->disappear(inRoute.action, inContext);
}

void Players::tellInspector(const std::string& inContext, const std::string& inOwner, bool inOpen)
{
	const auto controls = mControls.find(inOwner);
	if (controls == mControls.end())
		return;  // a removed player's feedback has no one to tell
	ConnectionFeedback& feedback = controls->second->player().feedback();
	if (inOpen)
		feedback.opened(inContext);
	else
		feedback.closed(inContext);
}

void Players::inspectorOpened(const std::string& inContext)
{
	std::lock_guard<std::mutex> lock(mMutex);
	// A page beyond the limit is still announced to its present owner, but is not remembered and
	// so does not follow a later move.
	if (mOpenInspectors.size() < ConnectionFeedback::kMaxOpen)
		mOpenInspectors.insert(inContext);
	const auto route = mRoutes.find(inContext);
	tellInspector(inContext, route != mRoutes.end() ? route->second.owner : "", true);
}

void Players::inspectorClosed(const std::string& inContext)
{
	std::lock_guard<std::mutex> lock(mMutex);
	mOpenInspectors.erase(inContext);
	// The owner is looked up afresh, so after a move the close reaches the player that has the
	// control now. A context without a route counts as the first player's.
	const auto route = mRoutes.find(inContext);
	tellInspector(inContext, route != mRoutes.end() ? route->second.owner : "", false);
}

void Players::appear(const std::string& inAction, const std::string& inContext, const nlohmann::json& inSettings,
                     Clock::time_point inNow, const std::function<void()>& inAsk)
{
	std::lock_guard<std::mutex> lock(mMutex);
	// The limit holds for new contexts alone; a control already followed may appear again when the
	// map is full.
	if (mRoutes.count(inContext) == 0 && mRoutes.size() >= FollowedControls::kMaxControls)
		return;
	const std::string chosen = ControlSettings::player(inSettings);
	const auto before = mRoutes.find(inContext);
	// Seen again without having gone: it leaves the player it had, when that is another.
	if (before != mRoutes.end() && before->second.owner != ownerFor(chosen))
		leave(inContext, before->second);
	Route& route = mRoutes[inContext];
	route = Route{inAction, chosen, ownerFor(chosen), kept(inSettings)};
	mControls.at(route.owner)->appear(inAction, inContext, inSettings, inNow, inAsk);
}

void Players::disappear(const std::string& inAction, const std::string& inContext)
{
	std::lock_guard<std::mutex> lock(mMutex);
	const auto route = mRoutes.find(inContext);
	const std::string owner = route != mRoutes.end() ? route->second.owner : "";
	if (route != mRoutes.end())
		mRoutes.erase(route);
	const auto controls = mControls.find(owner);
	if (controls != mControls.end())
		controls->second->disappear(inAction, inContext);
}

void Players::changeSettings(const std::string& inAction, const std::string& inContext,
                             const nlohmann::json& inSettings, Clock::time_point inNow)
{
	std::lock_guard<std::mutex> lock(mMutex);
	const auto found = mRoutes.find(inContext);
	// A control that is not followed gets no route here; its change goes to the first player's
	// controls.
	if (found == mRoutes.end())
		return mControls.at("")->changeSettings(inAction, inContext, inSettings, inNow);
	Route& route = found->second;
	route.action = inAction;
	route.chosen = ControlSettings::player(inSettings);
	// Action, choice and settings are stored before the owner is compared, because move() makes
	// the control appear from the route.
	route.settings = kept(inSettings);
	const std::string owner = ownerFor(route.chosen);
	if (owner != route.owner)
		move(inContext, route, owner, inNow);
	else
		mControls.at(owner)->changeSettings(inAction, inContext, inSettings, inNow);
}

std::shared_ptr<PlayerControls> Players::controlsOf(const std::string& inContext, const std::string& inChosen) const
{
	std::lock_guard<std::mutex> lock(mMutex);
	const auto route = mRoutes.find(inContext);
	// For a followed control its route decides and inChosen is ignored. The returned shared
	// pointer keeps the controls usable after the lock is gone, even if their player is removed
	// meanwhile.
	const auto controls = mControls.find(route != mRoutes.end() ? route->second.owner : ownerFor(inChosen));
	return controls != mControls.end() ? controls->second : mControls.at("");
}

std::vector<std::shared_ptr<PlayerControls>> Players::allControls() const
{
	std::lock_guard<std::mutex> lock(mListMutex);
	return mList;
}

void Players::forEach(const std::function<void(PlayerControls&)>& inDo) const
{
	// Works on a copy of the list with no lock of this class held, so inDo may block or call back
	// into Players.
	for (const std::shared_ptr<PlayerControls>& controls : allControls())
		inDo(*controls);
}

void Players::poll(Clock::time_point inNow)
{
	forEach([inNow](PlayerControls& inControls) { inControls.poll(inNow); });
}

void Players::resume()
{
	forEach([](PlayerControls& inControls) {
		inControls.player().resume();
		inControls.refresh();
	});
}

void Players::vlcStarted()
{
	forEach([](PlayerControls& inControls) {
		if (!inControls.player().isLocal())
			return;
		inControls.player().resume();
		inControls.refresh();
	});
}

void Players::vlcEnded()
{
	forEach([](PlayerControls& inControls) {
		if (inControls.player().isLocal())
			inControls.vlcEnded();
	});
}

void Players::wakeQueues()
{
	forEach([](PlayerControls& inControls) { inControls.player().queue().wake(); });
}

bool Players::ticks() const
{
	const std::vector<std::shared_ptr<PlayerControls>> all = allControls();
	return std::any_of(all.begin(), all.end(),
	                   [](const std::shared_ptr<PlayerControls>& inControls) { return inControls->ticks(); });
}

void Players::tick(Clock::time_point inNow)
{
	for (const std::shared_ptr<PlayerControls>& controls : allControls())
		controls->tick(inNow);
}

void Players::dropped(const std::string& inLabel)
{
	for (const std::shared_ptr<PlayerControls>& controls : allControls())
		controls->dropped(inLabel);
}

void Players::waitUntilIdle()
{
	// The queues are waited for one after another, so a job posted to an earlier queue while a
	// later one is awaited is not covered.
	forEach([](PlayerControls& inControls) { inControls.player().queue().waitUntilIdle(); });
}

void Players::stop()
{
	std::vector<std::shared_ptr<PlayerControls>> all;
	{
		// The maps are emptied under the lock, but the waiting is done after it: a request in
		// flight may need mMutex to finish, and holding it here would then block both. Publishing
		// the empty list also ends polls and ticks for these controls. A second call, such as the
		// destructor's after an explicit stop(), finds no controls left.
		std::lock_guard<std::mutex> lock(mMutex);
		for (auto& entry : mControls)
			all.push_back(std::move(entry.second));
		all.insert(all.end(), mRetired.begin(), mRetired.end());
		mControls.clear();
		mRetired.clear();
		mRoutes.clear();
		publish();
	}
	for (const std::shared_ptr<PlayerControls>& controls : all)
		controls->stop();
	mPlayers.stop();
}
