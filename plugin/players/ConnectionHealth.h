#pragma once

#include <chrono>
#include <optional>

// How the plugin stands with VLC, from the outcomes of its status requests: whether the
// next timer tick asks VLC, and which look the keys have.
//
// Polling goes on while status requests succeed; after kPauseAfterFailures failures in a
// row it pauses, and a tick only probes VLC once a probe interval has passed since the
// last failure, until a success.
// The keys take their offline look after kOfflineAfterFailures failures in a row, so that
// one lost poll while VLC plays on shows nothing; a refused password shows at once, as
// does VLC ending. The first success brings the normal look back.
//
//     ConnectionHealth health(std::chrono::seconds(7));
//     if (health.pollDue(Clock::now())) {
//         if (... status request fails ...) changed = health.statusFailed(Clock::now(), refused);
//         else changed = health.succeeded();
//         if (changed) ... send the look of health.look() to the keys ...
//     }
//
// Not synchronized: the owner guards it.
class ConnectionHealth
{
public:
	using Clock = std::chrono::steady_clock;

	enum class Look
	{
		Online,   // the manifest's images
		Offline,  // VLC cannot be reached or refuses the password
	};

	static constexpr int kPauseAfterFailures = 5;
	static constexpr int kOfflineAfterFailures = 2;

	explicit ConnectionHealth(Clock::duration inProbeInterval);

	// Whether a timer tick at inNow asks VLC: always while polling, and once a probe
	// interval has passed since the last failure while paused.
	bool pollDue(Clock::time_point inNow) const;
	bool paused() const;
	Look look() const { return mLook; }

	// The outcomes; each returns true when the keys' look changed with it.
	// A status request failed at inNow; inRefused when VLC refused the password.
	bool statusFailed(Clock::time_point inNow, bool inRefused);
	// Any request succeeded.
	bool succeeded();
	// VLC ended: the offline look at once.
	bool vlcEnded();

	// Polls again at once, as after a fresh start of VLC or of the computer; the look stays.
	void resume();

private:
	bool show(Look inLook);

	Clock::duration mProbeInterval;
	int mFailures = 0;
	std::optional<Clock::time_point> mLastFailure;
	Look mLook = Look::Online;
};
