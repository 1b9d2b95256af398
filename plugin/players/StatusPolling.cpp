#include "plugin/players/StatusPolling.h"

#include <utility>

#include "plugin/players/CallBackTimer.h"
#include "plugin/controls/PlayerView.h"

namespace
{
// After a command that moves the player, the pauses before the status is asked for again: VLC
// acts on a playlist command within some tens of milliseconds, and the keys are to show it
// within half a second of the press.
const std::chrono::milliseconds kFollowUpPauses[] = {std::chrono::milliseconds(100), std::chrono::milliseconds(200)};
}

StatusPolling::StatusPolling(Hooks inHooks) : mHooks(std::move(inHooks))
{
}

StatusPolling::~StatusPolling()
{
	stop();
}

void StatusPolling::start(std::optional<int> inInterval)
{
	if (!inInterval)
		return;
	mTimer = std::make_unique<CallBackTimer>();
	mTimer->start(*inInterval, [this]() { tick(); });
}

void StatusPolling::stop()
{
	if (mTimer)
		mTimer->stop();
	mTimer.reset();
}

void StatusPolling::tick()
{
	// Runs on the timer thread, where an escaping error would end the process.
	try
	{
		if (mHooks.others)
			mHooks.others();
		if (mHooks.due())
			mHooks.poll();
	}
	catch (...)
	{
		// A poll that could not be made or shown: the next tick tries again.
	}
}

void StatusPolling::refresh()
{
	// One refresh waiting is enough: it reads the settings when it runs.
	if (mRefreshQueued.exchange(true))
		return;
	const bool posted = mHooks.post(kRefreshLabel, [this]() {
		// Settings that arrive from here on need a refresh of their own.
		mRefreshQueued.store(false);
		mHooks.poll();
	});
	if (!posted)
		mRefreshQueued.store(false);
}

void StatusPolling::dropped(const std::string& inLabel)
{
	if (inLabel == kRefreshLabel)
		mRefreshQueued.store(false);
}

StatusPolling::ItemAndState StatusPolling::itemAndState(const PlayerView& inView)
{
	return inView.read([](const PlayerView::State& inState) {
		return std::make_pair(inState.status.currentPlaylistId(), static_cast<int>(inState.status.playState()));
	});
}

void StatusPolling::followPress(const ItemAndState& inBefore, const PlayerView& inView, const Pause& inPause)
{
	follow(inBefore, inView, inPause, mHooks.poll);
}

void StatusPolling::follow(const ItemAndState& inBefore, const PlayerView& inView, const Pause& inPause,
                           const std::function<void()>& inPoll)
{
	for (const std::chrono::milliseconds pause : kFollowUpPauses)
	{
		if (!inPause(pause))
			return;
		inPoll();
		if (itemAndState(inView) != inBefore)
			return;
	}
}
