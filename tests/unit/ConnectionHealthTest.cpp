#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/players/ConnectionHealth.h"
#include "plugin/players/SettingsBurst.h"

using namespace std::chrono_literals;
using Look = ConnectionHealth::Look;

namespace
{
const ConnectionHealth::Clock::time_point kStart{};

// What happens to the health at a moment, in seconds after kStart.
struct Step
{
	double at;
	enum { Fail, Refused, Succeed, VlcEnded, Resume } outcome;
	bool lookChanges;
	Look look;
};

ConnectionHealth::Clock::time_point at(double inSeconds)
{
	return kStart + std::chrono::duration_cast<ConnectionHealth::Clock::duration>(
	                    std::chrono::duration<double>(inSeconds));
}

bool apply(ConnectionHealth& ioHealth, const Step& inStep)
{
	switch (inStep.outcome)
	{
	case Step::Fail:
		return ioHealth.statusFailed(at(inStep.at), false);
	case Step::Refused:
		return ioHealth.statusFailed(at(inStep.at), true);
	case Step::Succeed:
		return ioHealth.succeeded();
	case Step::VlcEnded:
		return ioHealth.vlcEnded();
	case Step::Resume:
		ioHealth.resume();
		return false;
	}
	return false;
}
}

TEST(ConnectionHealth, TheKeysGoOfflineAfterTwoFailuresInARowOrARefusalAndBackAtTheFirstSuccess)
{
	struct Case
	{
		const char* name;
		std::vector<Step> steps;
	};
	const Case cases[] = {
		{"one lost poll shows nothing",
		 {{0, Step::Fail, false, Look::Online}, {3, Step::Succeed, false, Look::Online},
		  {6, Step::Fail, false, Look::Online}, {9, Step::Succeed, false, Look::Online}}},
		{"two in a row do",
		 {{0, Step::Fail, false, Look::Online}, {3, Step::Fail, true, Look::Offline},
		  {6, Step::Fail, false, Look::Offline}, {9, Step::Succeed, true, Look::Online}}},
		{"a refused password shows at once",
		 {{0, Step::Refused, true, Look::Offline}, {3, Step::Refused, false, Look::Offline},
		  {6, Step::Succeed, true, Look::Online}}},
		{"VLC ending shows at once, and a poll that still succeeds mends it",
		 {{0, Step::VlcEnded, true, Look::Offline}, {0, Step::VlcEnded, false, Look::Offline},
		  {1, Step::Succeed, true, Look::Online}}},
		{"a resumed poll keeps the offline look until VLC answers",
		 {{0, Step::Fail, false, Look::Online}, {3, Step::Fail, true, Look::Offline},
		  {4, Step::Resume, false, Look::Offline}, {4, Step::Fail, false, Look::Offline},
		  {7, Step::Succeed, true, Look::Online}}},
	};
	for (const Case& c : cases)
	{
		ConnectionHealth health(7s);
		for (std::size_t i = 0; i < c.steps.size(); ++i)
		{
			EXPECT_EQ(apply(health, c.steps[i]), c.steps[i].lookChanges) << c.name << ", step " << i;
			EXPECT_EQ(health.look(), c.steps[i].look) << c.name << ", step " << i;
		}
	}
}

TEST(ConnectionHealth, PollsPauseAfterFiveFailuresAndProbeOncePerInterval)
{
	ConnectionHealth health(7s);
	for (int failure = 0; failure < ConnectionHealth::kPauseAfterFailures; ++failure)
	{
		EXPECT_TRUE(health.pollDue(at(3.0 * failure))) << failure;
		EXPECT_FALSE(health.paused());
		health.statusFailed(at(3.0 * failure), false);
	}
	// The fifth failure came at 12 s: the ticks at 15 s and 18 s ask for nothing, the one
	// at 21 s probes; so does every third tick after a failed probe.
	EXPECT_TRUE(health.paused());
	EXPECT_FALSE(health.pollDue(at(15)));
	EXPECT_FALSE(health.pollDue(at(18.99)));
	EXPECT_TRUE(health.pollDue(at(19)));
	health.statusFailed(at(21), false);
	EXPECT_FALSE(health.pollDue(at(24)));
	EXPECT_FALSE(health.pollDue(at(27)));
	EXPECT_TRUE(health.pollDue(at(30)));

	// The first success brings the 3-second poll back.
	health.succeeded();
	EXPECT_FALSE(health.paused());
	EXPECT_TRUE(health.pollDue(at(30)));
}

TEST(ConnectionHealth, ALongOutageNeverCountsItsWayBackToPolling)
{
	ConnectionHealth health(7s);
	for (int failure = 0; failure < 1000; ++failure)
		health.statusFailed(at(failure * 10.0), false);
	EXPECT_TRUE(health.paused());
	EXPECT_FALSE(health.pollDue(at(9990 + 3)));
}

TEST(ConnectionHealth, VlcStartingOrTheComputerWakingResumesThePollAtOnce)
{
	ConnectionHealth health(7s);
	for (int failure = 0; failure < ConnectionHealth::kPauseAfterFailures; ++failure)
		health.statusFailed(at(failure), false);
	ASSERT_FALSE(health.pollDue(at(5)));
	health.resume();
	EXPECT_FALSE(health.paused());
	EXPECT_TRUE(health.pollDue(at(5)));
	// Resumed, it counts from nothing again: four more failures do not pause it.
	for (int failure = 0; failure < ConnectionHealth::kPauseAfterFailures - 1; ++failure)
		health.statusFailed(at(6 + failure), false);
	EXPECT_TRUE(health.pollDue(at(10)));
}

TEST(SettingsBurst, TheAnswersToOneBurstOfRequestsMakeOneStatusRequest)
{
	using Clock = SettingsBurst::Clock;
	const Clock::time_point t0{};
	struct Answer
	{
		std::chrono::milliseconds at;
		bool changed;
		bool canRefresh;
		bool refresh;
	};
	struct Case
	{
		const char* name;
		int requests;  // asked at t0
		std::vector<Answer> answers;
	};
	const Case cases[] = {
		{"eight keys appear together", 8,
		 {{1ms, true, true, true}, {2ms, false, true, false}, {3ms, false, true, false}, {4ms, false, true, false},
		  {5ms, false, true, false}, {6ms, false, true, false}, {7ms, false, true, false}, {8ms, false, true, false},
		  // The burst is over: settings saved by the settings page refresh, even unchanged.
		  {2s, false, true, true}, {3s, false, true, true}}},
		{"an answer with other settings within the burst", 3,
		 {{1ms, true, true, true}, {2ms, true, true, true}, {3ms, false, true, false}}},
		{"answers without a password make none, and the first with one does", 3,
		 {{1ms, true, false, false}, {2ms, false, false, false}, {3ms, true, true, true}}},
		{"answers that come too late count as unasked for", 2,
		 {{1ms, true, true, true}, {6s, false, true, true}, {6s, false, true, true}}},
		{"an answer that nothing asked for", 0, {{1ms, false, true, true}, {2ms, false, true, true}}},
	};
	for (const Case& c : cases)
	{
		SettingsBurst burst;
		for (int i = 0; i < c.requests; ++i)
			burst.asked(t0);
		for (std::size_t i = 0; i < c.answers.size(); ++i)
		{
			const Answer& answer = c.answers[i];
			EXPECT_EQ(burst.answered(t0 + answer.at, answer.changed, answer.canRefresh), answer.refresh)
			    << c.name << ", answer " << i;
		}
	}
}
