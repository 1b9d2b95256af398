#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "FakeVlcServer.h"
#include "PollUntil.h"
#include "plugin/players/VlcPlayers.h"

using namespace std::chrono_literals;
using Look = ConnectionHealth::Look;

namespace
{
// The Authorization lines of ":one", ":two" and ":first" (the user name is empty).
const char* const kAuthorizationOne = "Authorization: Basic Om9uZQ==\r\n";
const char* const kAuthorizationTwo = "Authorization: Basic OnR3bw==\r\n";
const char* const kFirstPassword = "first";

// Two further players, "aaaaaaaa" with password "one" on vlcOne and "bbbbbbbb" with "two" on
// vlcTwo, beside a first player that is not theirs.
class VlcPlayersTest : public ::testing::Test
{
protected:
	VlcPlayersTest() : mPlayers(VlcPlayer::Setup{7s, []() { return nullptr; }, nullptr})
	{
		mPlayers.apply(settings({one(), two()}));
	}

	PlayerSettings one() { return {"aaaaaaaa", "One", "127.0.0.1", vlcOne.portText(), "one"}; }
	PlayerSettings two() { return {"bbbbbbbb", "Two", "127.0.0.1", vlcTwo.portText(), "two"}; }
	static std::vector<PlayerSettings> settings(std::vector<PlayerSettings> inFurther)
	{
		inFurther.insert(inFurther.begin(), PlayerSettings{"", "", "127.0.0.1", "1", kFirstPassword});
		return inFurther;
	}

	// Runs a next command on the player's queue and waits for its answer.
	bool pressNext(VlcPlayer& inPlayer)
	{
		std::atomic<bool> success{false};
		EXPECT_TRUE(inPlayer.queue().post("key press next", [&]() {
			nlohmann::json result;
			success = inPlayer.vlc().sendNext(result);
		}));
		inPlayer.queue().waitUntilIdle();
		return success;
	}

	// Polls the player once and waits: whether the look changed.
	bool pollOnce(VlcPlayer& inPlayer)
	{
		std::atomic<bool> changed{false};
		EXPECT_TRUE(inPlayer.postPoll([&](const VlcAnswer&, bool inChanged) { changed = inChanged; }));
		inPlayer.queue().waitUntilIdle();
		return changed;
	}

	static bool holds(const std::vector<std::string>& inRequests, const std::string& inText)
	{
		for (const std::string& request : inRequests)
			if (request.find(inText) == std::string::npos)
				return false;
		return !inRequests.empty();
	}

	FakeVlcServer vlcOne;
	FakeVlcServer vlcTwo;
	VlcPlayers mPlayers;
};
}

TEST_F(VlcPlayersTest, EachPlayersRequestsGoToItsOwnVlcWithItsOwnPasswordAlone)
{
	ASSERT_TRUE(pressNext(*mPlayers.find("aaaaaaaa")));
	ASSERT_TRUE(pressNext(*mPlayers.find("bbbbbbbb")));
	ASSERT_TRUE(pressNext(*mPlayers.find("aaaaaaaa")));

	// A press of next is the status and the command (VlcConnectionManager::sendNext).
	ASSERT_EQ(vlcOne.requestCount(), 4u);
	ASSERT_EQ(vlcTwo.requestCount(), 2u);
	EXPECT_TRUE(holds(vlcOne.requests(), kAuthorizationOne));
	EXPECT_EQ(vlcOne.requests()[1].rfind("GET /requests/browse.json?command=pl_next ", 0), 0u) << vlcOne.requests()[1];
	EXPECT_TRUE(holds(vlcTwo.requests(), kAuthorizationTwo));
	// The first player is the list's front, with its own password.
	ASSERT_EQ(mPlayers.find(""), mPlayers.front());
	EXPECT_EQ(mPlayers.front()->settings().password, kFirstPassword);
	EXPECT_EQ(mPlayers.find("cccccccc"), nullptr);
}

TEST_F(VlcPlayersTest, APasswordChangedForOnePlayerReachesThatPlayerAlone)
{
	PlayerSettings changed = two();
	changed.password = "one";
	const VlcPlayers::Applied applied = mPlayers.apply(settings({one(), changed}));
	ASSERT_EQ(applied.changed.size(), 1u);
	EXPECT_EQ(applied.changed[0]->id(), "bbbbbbbb");

	ASSERT_TRUE(pressNext(*mPlayers.find("bbbbbbbb")));
	EXPECT_TRUE(holds(vlcTwo.requests(), kAuthorizationOne));
	EXPECT_TRUE(mPlayers.apply(settings({one(), changed})).changed.empty());
}

// One VLC away: its player dims after two failed polls and pauses after five, while the other
// stays lit; it comes back with its first answer.
TEST_F(VlcPlayersTest, OnePlayerFailingAndRecoveringLeavesTheOtherAsItWas)
{
	VlcPlayer& failing = *mPlayers.find("aaaaaaaa");
	VlcPlayer& answering = *mPlayers.find("bbbbbbbb");
	failing.controlAppeared("key-1");
	answering.controlAppeared("key-2");
	vlcOne.setMode(FakeVlcServer::Mode::CloseAtOnce);

	EXPECT_FALSE(pollOnce(failing));
	EXPECT_TRUE(pollOnce(failing));
	EXPECT_EQ(failing.look(), Look::Offline);
	for (int poll = 0; poll < 3; ++poll)
		pollOnce(failing);
	EXPECT_FALSE(failing.pollDue(std::chrono::steady_clock::now()));
	EXPECT_FALSE(pollOnce(answering));
	EXPECT_EQ(answering.look(), Look::Online);
	EXPECT_TRUE(answering.pollDue(std::chrono::steady_clock::now()));

	vlcOne.setMode(FakeVlcServer::Mode::Status);
	EXPECT_TRUE(failing.pollDue(std::chrono::steady_clock::now() + 7s));
	EXPECT_TRUE(pollOnce(failing));
	EXPECT_EQ(failing.look(), Look::Online);
	EXPECT_TRUE(failing.pollDue(std::chrono::steady_clock::now()));
}

TEST_F(VlcPlayersTest, APlayerWithoutAVisibleControlOrAPasswordIsNeverDue)
{
	VlcPlayer& player = *mPlayers.find("aaaaaaaa");
	const auto now = std::chrono::steady_clock::now();
	EXPECT_FALSE(player.pollDue(now));
	player.controlAppeared("key-1");
	EXPECT_TRUE(player.pollDue(now));
	player.controlDisappeared("key-1");
	EXPECT_FALSE(player.pollDue(now));

	PlayerSettings noPassword = one();
	noPassword.password = "";
	mPlayers.apply(settings({noPassword, two()}));
	player.controlAppeared("key-1");
	EXPECT_FALSE(player.pollDue(now));
}

// A player that hangs holds one exchange of its own; the other's answer comes meanwhile.
TEST_F(VlcPlayersTest, APlayerThatNeverAnswersHoldsUpNoOtherPlayer)
{
	vlcOne.setMode(FakeVlcServer::Mode::NeverAnswer);
	std::atomic<bool> hungAnswered{false};
	std::atomic<bool> otherAnswered{false};
	std::atomic<bool> hungFirst{false};
	ASSERT_TRUE(mPlayers.find("aaaaaaaa")->postPoll([&](const VlcAnswer&, bool) { hungAnswered = true; }));
	ASSERT_TRUE(vlcOne.waitForRequests(1));
	// Polls of the hung player wait behind its exchange, one at most.
	EXPECT_TRUE(mPlayers.find("aaaaaaaa")->postPoll([](const VlcAnswer&, bool) {}));
	EXPECT_FALSE(mPlayers.find("aaaaaaaa")->postPoll([](const VlcAnswer&, bool) {}));
	ASSERT_TRUE(mPlayers.find("bbbbbbbb")->postPoll([&](const VlcAnswer& inAnswer, bool) {
		hungFirst = hungAnswered.load();
		otherAnswered = inAnswer.success;
	}));
	ASSERT_TRUE(pollUntil([&]() { return otherAnswered.load(); }));
	EXPECT_FALSE(hungFirst);
	EXPECT_EQ(vlcOne.requestCount(), 1u);
	// The hung exchange ends (here as a VLC that quits ends it, rather than by the client's time
	// limit) before what its answer uses goes.
	vlcOne.hangUp();
	mPlayers.stop();
}

TEST_F(VlcPlayersTest, ARemovedPlayerGivesBackItsControlsAndTakesNoMoreRequests)
{
	const std::shared_ptr<VlcPlayer> removed = mPlayers.find("aaaaaaaa");
	removed->controlAppeared("key-1");
	removed->controlAppeared("dial-1");
	mPlayers.find("bbbbbbbb")->controlAppeared("key-2");

	const VlcPlayers::Applied applied = mPlayers.apply(settings({two()}));
	EXPECT_EQ(applied.orphans, (std::set<std::string>{"dial-1", "key-1"}));
	EXPECT_TRUE(applied.changed.empty());
	EXPECT_EQ(mPlayers.find("aaaaaaaa"), nullptr);
	EXPECT_FALSE(removed->queue().post("key press next", []() {}));
	EXPECT_EQ(mPlayers.all().size(), 2u) << "the first player and two";

	// Added again, it is a new player with nothing of the old one.
	const VlcPlayers::Applied again = mPlayers.apply(settings({two(), one()}));
	ASSERT_EQ(again.changed.size(), 1u);
	EXPECT_TRUE(again.changed[0]->controls().empty());
	EXPECT_TRUE(pressNext(*mPlayers.find("aaaaaaaa")));
}

// VLC's start and end on this computer reach the players whose address is this computer's,
// the first one or not.
TEST_F(VlcPlayersTest, APlayerKnowsWhetherItsVlcRunsOnThisComputer)
{
	PlayerSettings elsewhere = two();
	elsewhere.host = "vlc.example.com";
	mPlayers.apply(settings({one(), elsewhere}));
	EXPECT_TRUE(mPlayers.front()->isLocal());
	EXPECT_TRUE(mPlayers.find("aaaaaaaa")->isLocal());
	EXPECT_FALSE(mPlayers.find("bbbbbbbb")->isLocal());
}

// A player's host, port and password change as one: with requests running while the
// settings flip the player between the two VLCs, no request ever carries the other VLC's
// password.
TEST_F(VlcPlayersTest, ARequestNeverCarriesAnotherVlcsPasswordWhileTheSettingsFlip)
{
	const std::shared_ptr<VlcPlayer> player = mPlayers.find("aaaaaaaa");
	PlayerSettings onTwo = one();
	onTwo.port = vlcTwo.portText();
	onTwo.password = "two";
	std::atomic<bool> flipping{true};
	std::thread flipper([&]() {
		for (int flip = 0; flipping; ++flip)
			mPlayers.apply(settings({flip % 2 == 0 ? onTwo : one(), two()}));
	});
	// Rounds of presses that the queue holds (it takes at most 256 at once).
	for (int round = 0; round < 10; ++round)
	{
		for (int press = 0; press < 200; ++press)
			ASSERT_TRUE(player->queue().post("key press next", [&]() {
				nlohmann::json result;
				player->vlc().sendNext(result);
			}));
		player->queue().waitUntilIdle();
	}
	flipping = false;
	flipper.join();

	// Both VLCs got requests of the flipping player, each with its own password alone.
	ASSERT_GT(vlcOne.requestCount(), 0u);
	ASSERT_GT(vlcTwo.requestCount(), 0u);
	EXPECT_TRUE(holds(vlcOne.requests(), kAuthorizationOne));
	EXPECT_TRUE(holds(vlcTwo.requests(), kAuthorizationTwo));
}
