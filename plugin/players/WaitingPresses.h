#pragma once

#include <map>
#include <mutex>
#include <string>

// The presses of keys whose presses add up (volume up, seek forward, ...) that wait for VLC:
// a press of such a key while one of the same key waits joins it, and the request that runs
// sends them all as one. A press whose request has started waits no more; the next press of
// its key starts a request of its own. Shared by the event loop, which adds presses, and the
// player's queue, which takes them.
//
//     if (waiting.add(label))                        // on the event loop, for each press
//         worker.post(label, job);                   // no press of the key waited: a new request
//     // the job, on the player's queue:
//     const int times = waiting.take(label);         // the presses so far: one request
class WaitingPresses
{
public:
	// Adds inTimes presses of the key at once; true when none waited, so that the caller must
	// post a request.
	bool add(const std::string& inKey, int inTimes = 1);
	// The presses of the key that waited (at least 1), which wait no more.
	int take(const std::string& inKey);

private:
	std::mutex mMutex;
	std::map<std::string, int> mWaiting;
};
