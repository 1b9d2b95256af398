#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

class CallBackTimer;
class PlayerView;

// The status requests that no press asks for: a timer thread of its own that polls VLC while a
// poll is due, and the one status refresh that may wait on the request worker (new settings,
// VLC started, the system woke up).
//
//     StatusPolling polling({[&]() { return pollDue(); }, [&]() { poll(); },
//                            [&](const std::string& label, std::function<void()> job) { return worker.post(label, job); }});
//     polling.start(3000);       // a tick now, then 3000 ms after the end of each
//     polling.refresh();         // on the worker; while one waits, another adds nothing
//     polling.dropped(label);    // the worker's drop report
//     polling.followPress(before, view, pause);  // on the worker, after a command that moves VLC
//     polling.stop();            // before what the hooks use goes away
class StatusPolling
{
public:
	// The label of a refresh on the worker, and of its failure in the log.
	static constexpr const char* kRefreshLabel = "update status";

	struct Hooks
	{
		std::function<bool()> due;   // whether a tick polls now
		std::function<void()> poll;  // asks VLC for its status and shows the answer
		std::function<bool(const std::string& inLabel, std::function<void()> inJob)> post;
		// Every tick, before the poll: the other players' polls, each on its own queue when due.
		std::function<void()> others = nullptr;
	};

	explicit StatusPolling(Hooks inHooks);
	~StatusPolling();

	// With no interval no timer runs, and ticks happen only when the owner calls tick().
	void start(std::optional<int> inInterval);
	void stop();
	// One tick: a poll when one is due.
	void tick();
	void refresh();
	void dropped(const std::string& inLabel);

	// What a command that moves the player changes, as the view has it: the current item's
	// playlist id and the play state.
	using ItemAndState = std::pair<int, int>;
	static ItemAndState itemAndState(const PlayerView& inView);
	// Waits inPause's time, false when a request waits meanwhile (which then comes first).
	using Pause = std::function<bool(std::chrono::milliseconds inPause)>;
	// After a command that changes the item or the play state, on the request worker: VLC
	// answered with the status from before it acted, so the status is polled again shortly
	// after, and once more if the view has not moved from inBefore yet. A press that waits
	// meanwhile comes first; its answer shows the change.
	void followPress(const ItemAndState& inBefore, const PlayerView& inView, const Pause& inPause);
	// The same with a poll of the caller's: a further player's, on its own queue.
	static void follow(const ItemAndState& inBefore, const PlayerView& inView, const Pause& inPause,
	                   const std::function<void()>& inPoll);

private:
	const Hooks mHooks;
	std::unique_ptr<CallBackTimer> mTimer;
	std::atomic<bool> mRefreshQueued{false};
};
