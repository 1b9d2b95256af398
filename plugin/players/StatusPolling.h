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

// The timer that polls the players: a thread of its own that ticks at once and then a pause
// after the end of each tick; every tick hands each player whose poll is due one status request,
// on that player's own queue, so that a tick never waits for VLC. And the follow-up polls of a
// command that moves a player.
//
//     StatusPolling polling({[&]() { players.poll(now()); }});
//     polling.start(3000);       // a tick now, then 3000 ms after the end of each
//     StatusPolling::follow(before, view, pause, poll);  // on the player's queue, after a press
//     polling.stop();            // before what the hook uses goes away
class StatusPolling
{
public:
	struct Hooks
	{
		// Every tick: the players' polls, each on its own queue when due.
		std::function<void()> poll;
	};

	// The pauses before the follow-up polls of a command that moves the player: VLC acts on a
	// playlist command within some tens of milliseconds, and the keys are to show it within half
	// a second of the press.
	static constexpr std::chrono::milliseconds kFollowUpPauses[] = {std::chrono::milliseconds(100),
	                                                              std::chrono::milliseconds(200)};

	explicit StatusPolling(Hooks inHooks);
	~StatusPolling();

	// With no interval no timer runs, and ticks happen only when the owner calls tick().
	void start(std::optional<int> inInterval);
	void stop();
	// One tick: a poll of every player whose poll is due.
	void tick();

	// What a command that moves the player changes, as the view has it: the current item's
	// playlist id and the play state.
	using ItemAndState = std::pair<int, int>;
	static ItemAndState itemAndState(const PlayerView& inView);
	// Waits inPause's time, false when a request waits meanwhile (which then comes first).
	using Pause = std::function<bool(std::chrono::milliseconds inPause)>;
	// After a command that changes the item or the play state, on the player's queue: VLC
	// answered with the status from before it acted, so the status is polled again shortly
	// after (inPoll), and once more if the view has not moved from inBefore yet. A press that
	// waits meanwhile comes first; its answer shows the change.
	static void follow(const ItemAndState& inBefore, const PlayerView& inView, const Pause& inPause,
	                   const std::function<void()>& inPoll);

private:
	const Hooks mHooks;
	std::unique_ptr<CallBackTimer> mTimer;
};
