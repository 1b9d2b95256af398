#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "player/VlcConnectionManager.h"
#include "plugin/players/ConnectionFeedback.h"
#include "plugin/players/ConnectionHealth.h"
#include "plugin/players/PlayerQueue.h"
#include "plugin/players/PlayerSettings.h"
#include "plugin/players/SettingsBurst.h"
#include "plugin/controls/PlayerView.h"
#include "plugin/players/VlcAnswer.h"

class RequestPool;

// One VLC that the deck drives, the first (the global settings' top-level members, id "") or a
// further one: its client (which alone gets its password), its request queue on the shared
// pool, its health (the pause after failures and the probe), the view of what it plays, the
// settings pages' feedback about it, and the controls that use it. A player whose controls are
// all out of sight is never polled: it costs its queue and nothing runs for it.
//
//     VlcPlayer player(settings, pool, {std::chrono::seconds(7), connection, onDrop});
//     player.controlAppeared(context);
//     if (player.pollDue(now)) player.postPoll([&](const VlcAnswer& answer) { ... show it ... });
//     player.queue().post(label, [&]() { ... player.vlc().sendNext(result) ... });
//
// Thread-safe. The owner stops it before what its jobs use goes away; destroyed, it refuses
// further jobs without waiting for the one in flight.
class VlcPlayer
{
public:
	using Clock = ConnectionHealth::Clock;
	// What every player is made with; the same for them all.
	struct Setup
	{
		Clock::duration probeInterval;
		ConnectionFeedback::Connection connection;
		PlayerQueue::DropHandler dropped;
		std::size_t maxPending = 256;
		Clock::duration maxAge = std::chrono::seconds(2);
		PlayerView::Now now = &std::chrono::steady_clock::now;
		// How the queue's pauses pass (the follow-up polls'): real waits unless a test gives
		// its own.
		PlayerQueue::Pauser pause = nullptr;
		// The time limit of each exchange of the player's client with its VLC.
		std::chrono::milliseconds exchangeTimeLimit = VlcConnectionManager::kExchangeTimeLimit;
		// Whether the application reports VLC running on this computer (the diagnosis).
		ConnectionFeedback::VlcRunsHere vlcRunsHere = nullptr;
	};
	// The label of a poll in its queue and in the log: "update status", then for a further
	// player " of player " and its id.
	static constexpr const char* kPollLabel = "update status of player ";
	static constexpr const char* kFirstPollLabel = "update status";

	VlcPlayer(const PlayerSettings& inSettings, RequestPool& inPool, const Setup& inSetup);
	// The label of this player's polls.
	std::string pollLabel() const { return labelOf(kFirstPollLabel); }
	// A request's label for the queue and the log: as it is for the first player, and with
	// " of player " and the id for a further one.
	std::string labelOf(const std::string& inWhat) const;
	~VlcPlayer();

	VlcPlayer(const VlcPlayer&) = delete;
	VlcPlayer& operator=(const VlcPlayer&) = delete;

	const std::string& id() const { return mId; }
	// New settings for this player; whether they change its address or password (its health
	// then starts afresh: the new address is polled at once).
	bool apply(const PlayerSettings& inSettings);
	// The same for settings that arrived at inNow; whether they are to make a status request
	// at once (SettingsBurst: a password is known, and the settings are new or no answer
	// before made one).
	bool apply(const PlayerSettings& inSettings, Clock::time_point inNow);
	PlayerSettings settings() const;
	// The application was asked for the settings at inNow.
	void askedForSettings(Clock::time_point inNow);
	// Whether the player's VLC runs on this computer, by its address.
	bool isLocal() const;

	const VlcConnectionManager& vlc() const { return mVlc; }
	PlayerQueue& queue() { return *mQueue; }
	const std::shared_ptr<PlayerView>& view() const { return mView; }
	ConnectionFeedback& feedback() { return mFeedback; }

	void controlAppeared(const std::string& inContext);
	void controlDisappeared(const std::string& inContext);
	std::set<std::string> controls() const;

	// Whether a tick of the polling at inNow asks this player: it has a visible control and a
	// password, and its health lets it (see ConnectionHealth).
	bool pollDue(Clock::time_point inNow) const;
	// What a status request gave: its answer, and whether the player's look changed with it.
	using Show = std::function<void(const VlcAnswer& inAnswer, bool inLookChanged)>;
	// Queues one status request, unless one already waits or no password is set; inShow gets its
	// outcome on the queue.
	bool postPoll(Show inShow);
	// The same for the timer's poll, which is asked no more when, by its turn on the queue, it is
	// no longer due: the poll before it paused the polling.
	bool postDuePoll(Show inShow);
	// Asks for the status now, on the caller's thread; the health takes the outcome.
	VlcAnswer readStatus(bool& outLookChanged);

	// The outcomes that the health takes; each returns true when the player's look changed.
	bool statusAnswered(const VlcAnswer& inAnswer);
	// Any request succeeded (a press's failure alone changes nothing: the polls judge).
	bool succeeded();
	bool vlcEnded();
	void resume();
	ConnectionHealth::Look look() const;

	// Refuses further jobs and waits for the one in flight.
	void stop();

private:
	bool post(Show inShow, bool inWhileDue);
	// The setup's drop handler, after a dropped poll has made room for the next.
	PlayerQueue::DropHandler dropHandler(PlayerQueue::DropHandler inOwners);

	const std::string mId;
	VlcConnectionManager mVlc;
	const std::shared_ptr<PlayerQueue> mQueue;
	const std::shared_ptr<PlayerView> mView;
	ConnectionFeedback mFeedback;
	const PlayerView::Now mNow;

	mutable std::mutex mMutex;
	ConnectionHealth mHealth;
	PlayerSettings mApplied;
	SettingsBurst mBurst;
	std::set<std::string> mControls;
	// A poll waits in the queue: the next tick adds none.
	std::atomic<bool> mPollQueued{false};
};
