#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <string>

// A VLC request waiting for its turn, as the players' queues keep it.
//
//     PendingRequest next{label, job, PendingRequest::Clock::now()};
//     if (!next.runUnlessOlderThan(maxAge)) reportDrop(onDrop, next.label, Drop::TooOld);
struct PendingRequest
{
	using Clock = std::chrono::steady_clock;

	std::string label;
	std::function<void()> job;
	Clock::time_point handedOver;

	// Runs the job, unless it has waited longer than inMaxAge at inNow: false then, and it did
	// not run. An error that leaves the job is dropped with it; the jobs behind it still run.
	bool runUnlessOlderThan(Clock::duration inMaxAge, Clock::time_point inNow = Clock::now());
};

// Runs the first of ioWaiting with ioLock (which guards ioWaiting and ioBusy) let go meanwhile,
// ioBusy set while it runs; a request too old for inMaxAge goes to inTooOld with its label
// instead, its age read from inNow. Returns with ioLock held again, once the request's captures
// are gone.
template <typename Lock, typename TooOld>
void runFirst(std::deque<PendingRequest>& ioWaiting, bool& ioBusy, Lock& ioLock, PendingRequest::Clock::duration inMaxAge,
              const TooOld& inTooOld,
              const std::function<PendingRequest::Clock::time_point()>& inNow = &PendingRequest::Clock::now)
{
	PendingRequest next = std::move(ioWaiting.front());
	ioWaiting.pop_front();
	ioBusy = true;
	ioLock.unlock();
	if (!next.runUnlessOlderThan(inMaxAge, inNow()))
		inTooOld(next.label);
	next = PendingRequest{};
	ioLock.lock();
	ioBusy = false;
}

// Tells a drop handler (none is fine) of a dropped request; an error of the handler's own
// changes nothing about the drop.
template <typename Handler, typename Reason>
void reportDrop(const Handler& inHandler, const std::string& inLabel, Reason inReason)
{
	if (!inHandler)
		return;
	try
	{
		inHandler(inLabel, inReason);
	}
	catch (...)
	{
		// A report that cannot be made changes nothing about the drop.
	}
}
