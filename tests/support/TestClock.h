#pragma once

#include <chrono>
#include <mutex>

#include "plugin/controls/PlayerView.h"

// The plugin's one clock, set by the test: the time keys, the strips and the held keys move
// with it, and no test waits real seconds for them.
//
//     TestClock clock;
//     VlcStreamDeckPlugin plugin(std::nullopt, 7000, OfflineImages(), [&]() { return clock.now(); });
//     clock.advance(500ms);
//     plugin.updateHeldKeys();
class TestClock
{
public:
	PlayerView::TimePoint now() const
	{
		std::lock_guard<std::mutex> lock(mMutex);
		return mNow;
	}

	void advance(std::chrono::milliseconds inBy)
	{
		std::lock_guard<std::mutex> lock(mMutex);
		mNow += inBy;
	}

private:
	mutable std::mutex mMutex;
	PlayerView::TimePoint mNow{std::chrono::hours(1)};
};
