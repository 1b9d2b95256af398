#pragma once

#include <chrono>

// Keeps the keys that appear together from turning into a burst of status requests.
//
// Every key that appears while no VLC password is known asks the application for the
// global settings, and the application answers each request. Of the answers to requests
// that are still open, only the first makes a status request, unless one of them brings
// other settings than the ones before it. An answer that no request of the plugin asked
// for (the settings page saved the settings) always makes one. Requests that have waited
// longer than kAnswerWait for their answer are given up, so that a host that leaves some
// unanswered cannot swallow later answers.
//
//     SettingsBurst burst;
//     connection->RequestGlobalSettings(device);
//     burst.asked(Clock::now());
//     ...
//     // didReceiveGlobalSettings:
//     if (burst.answered(Clock::now(), changed, vlc->hasPasswordSet()))
//         ... one status request ...
//
// Not synchronized: the owner calls it on one thread.
class SettingsBurst
{
public:
	using Clock = std::chrono::steady_clock;

	static constexpr std::chrono::seconds kAnswerWait{5};

	// A request for the global settings went out at inNow.
	void asked(Clock::time_point inNow);

	// Settings arrived at inNow; inChanged when they differ from the ones applied before,
	// inCanRefresh when they make a status request possible (a password is known).
	// Returns whether they are to make a status request.
	bool answered(Clock::time_point inNow, bool inChanged, bool inCanRefresh);

private:
	int mOpenRequests = 0;
	Clock::time_point mLastAsked;
	// An answer to the open requests has made its status request.
	bool mRefreshed = false;
};
