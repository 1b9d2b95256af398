#include "plugin/players/StatusPolling.h"

#include <utility>

#include "plugin/players/CallBackTimer.h"
#include "plugin/controls/PlayerView.h"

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
		mHooks.poll();
	}
	catch (...)
	{
		// A poll that could not be handed over: the next tick tries again.
	}
}

StatusPolling::ItemAndState StatusPolling::itemAndState(const PlayerView& inView)
{
	return inView.read([](const PlayerView::State& inState) {
		return std::make_pair(inState.status.currentPlaylistId(), static_cast<int>(inState.status.playState()));
	});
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
