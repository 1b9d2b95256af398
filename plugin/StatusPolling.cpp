#include "plugin/StatusPolling.h"

#include <utility>

#include "plugin/CallBackTimer.h"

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
