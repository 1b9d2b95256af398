#pragma once

#include <mutex>

// The turns of one dial that wait for VLC. Turns that come while a request for the dial is
// queued or in flight are summed, and go to VLC as one request after it, so that a fast turn
// costs a few requests rather than one per tick. Shared by the event loop, which adds turns,
// and the player's queue, which sends them.
//
//     if (ticks.add(amount))                           // on the event loop, for each turn
//         worker.post(label, job);
//     // the job, on the player's queue:
//     const int amount = ticks.take();                 // the sum so far: one request
//     ... send amount to VLC ...
//     if (ticks.finish()) worker.post(label, job);     // turns came meanwhile: one more
class DialTicks
{
public:
	// Adds a turn; true when no request is under way, so that the caller must start one.
	bool add(int inAmount);
	// The sum of the turns since the last take, for the request that runs now.
	int take();
	// The request has ended. True when turns came in the meantime and the caller must start
	// the next request; else the dial is idle again.
	bool finish();
	// Forgets the turns and the request under way: the request was dropped unsent.
	void reset();

private:
	std::mutex mMutex;
	int mAmount = 0;
	bool mUnderWay = false;
};
