#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ChildProcess.h"
#include "DeckScript.h"
#include "PluginFrames.h"
#include "PluginLaunch.h"
#include "RealVlc.h"
#include "StatusWait.h"
#include "StreamDeckHost.h"
#include "player/VlcConnectionManager.h"
#include "player/VlcStatus.h"

using nlohmann::json;
using namespace PluginFrames;
using namespace std::chrono_literals;

namespace
{
const char* const kSeveralUUID = "E2E-PLAYERS-UUID";
const char* const kStageId = "5a6e0001";
// A poll comes 3 seconds after the previous one ended; VLC may take a moment to act.
const std::chrono::milliseconds kPlayersWait = 15s;

// The launched plugin with two real VLCs: the first player ("hall") and a further one
// ("stage", id kStageId), each with keys of its own.
class SeveralPlayersWithVlc : public ::testing::Test
{
protected:
	void SetUp() override
	{
		ASSERT_TRUE(mHall.ready()) << mHall.report();
		ASSERT_TRUE(mStage->ready()) << mStage->report();
		mStagePort = mStage->port();
		mStagePassword = mStage->password();
		mPlugin = launchPlugin(mHost.port(), kSeveralUUID);
		ASSERT_TRUE(mPlugin->started());
		ASSERT_TRUE(mHost.waitForConnection());
		ASSERT_TRUE(mHost.waitForFrame(0));

		for (const char* context : {"hall-title", "hall-next"})
			appear(context[5] == 't' ? kTitle : kNext, context, "");
		for (const char* context : {"stage-title", "stage-next"})
			appear(context[6] == 't' ? kTitle : kNext, context, kStageId);
		mDeck.sendSettingsPayload({{"settings",
		                            {{"vlcHost", mHall.host()},
		                             {"vlcPort", mHall.port()},
		                             {"vlcPassword", mHall.password()},
		                             {"vlcPlayers", json::array({{{"id", kStageId},
		                                                          {"name", "Stage"},
		                                                          {"host", "127.0.0.1"},
		                                                          {"port", mStagePort},
		                                                          {"password", mStagePassword}}})}}}});
	}

	void TearDown() override
	{
		mHost.close();
		ASSERT_TRUE(mPlugin->waitForExit(10s)) << "the plugin outlived its connection";
		EXPECT_EQ(mPlugin->exitStatus(), 0);
		EXPECT_EQ(mPlugin->standardError(), "");
		if (HasFailure())
			std::cerr << mHall.report() << (mStage ? mStage->report() : "");
	}

	void appear(const char* inAction, const std::string& inContext, const std::string& inPlayer)
	{
		mHost.sendText(keyEvent("willAppear", inAction, inContext, "DEVICE-1", {{"settings", {{"player", inPlayer}}}}));
	}

	static VlcStatus statusOf(const RealVlc& inVlc)
	{
		VlcConnectionManager client;
		inVlc.configure(client);
		json document;
		EXPECT_TRUE(client.getStatus(document)) << document;
		return VlcStatus(document);
	}

	// Whether the VLC comes to play another title than inTitle, asked at waitForStatus's pace: VLC
	// may crash of a status read just after it has moved on.
	static bool movesOn(const RealVlc& inVlc, const std::string& inTitle)
	{
		VlcConnectionManager client;
		inVlc.configure(client);
		const auto other = [&](const VlcStatus& inStatus) {
			return !inStatus.songTitle().empty() && inStatus.songTitle() != inTitle;
		};
		return other(waitForStatus(client, other, 10s));
	}

	// Whether a frame from inFrom on puts an image on the key: the offline one (a data URL),
	// or the manifest's (empty).
	bool imageSent(const std::string& inContext, bool inOffline, std::size_t inFrom)
	{
		return mDeck
		    .waitFor(
		        [&](const std::string& inFrame) {
			        const json message = json::parse(inFrame);
			        return message.value("event", "") == "setImage" && message.value("context", "") == inContext &&
			               message["payload"].value("image", "").empty() != inOffline;
		        },
		        inFrom, kPlayersWait)
		    .has_value();
	}

	RealVlc mHall;
	std::unique_ptr<RealVlc> mStage = std::make_unique<RealVlc>();
	std::string mStagePort;
	std::string mStagePassword;
	StreamDeckHost mHost;
	DeckScript mDeck{mHost, "DEVICE-1"};
	std::unique_ptr<ChildProcess> mPlugin;
};
}

// Each next key moves its own VLC, and each title key follows its own.
TEST_F(SeveralPlayersWithVlc, EachKeyDrivesItsOwnVlc)
{
	for (const char* context : {"hall-title", "hall-next", "stage-title", "stage-next"})
		ASSERT_TRUE(mDeck.waitFor(
		    [&](const std::string& inFrame) {
			    const json message = json::parse(inFrame);
			    return message.value("context", "") == context &&
			           message["payload"].value("state", "") == std::string(kConnected);
		    },
		    0, kPlayersWait))
		    << context;
	const std::string hallTitle = statusOf(mHall).songTitle();
	const std::string stageTitle = statusOf(*mStage).songTitle();

	mDeck.press(kNext, "stage-next", {{"settings", {{"player", kStageId}}}});
	ASSERT_TRUE(movesOn(*mStage, stageTitle));
	EXPECT_EQ(statusOf(mHall).songTitle(), hallTitle);
	const std::string movedTitle = statusOf(*mStage).songTitle();
	EXPECT_TRUE(mDeck.waitFor(setTitle("stage-title", movedTitle), 0, kPlayersWait)) << movedTitle;

	mDeck.press(kNext, "hall-next", {{"settings", json::object()}});
	ASSERT_TRUE(movesOn(mHall, hallTitle));
	EXPECT_EQ(statusOf(*mStage).songTitle(), movedTitle);
}

// The stage VLC stops: its keys dim while the hall's stay lit; started again on its port, it
// lights its keys again.
TEST_F(SeveralPlayersWithVlc, AStoppedVlcDimsItsOwnKeysAloneUntilItIsBack)
{
	ASSERT_TRUE(mDeck.waitFor(setTitle("stage-title", statusOf(*mStage).songTitle()), 0, kPlayersWait));
	std::size_t from = mDeck.mark();
	mStage.reset();
	EXPECT_TRUE(imageSent("stage-next", true, from));
	EXPECT_TRUE(imageSent("stage-title", true, from));
	EXPECT_TRUE(mDeck.waitFor(setTitle("stage-title", ""), from, kPlayersWait));
	// By now the stage's keys have dimmed; the hall's have not.
	const std::vector<std::string> frames = mHost.frames();
	for (std::size_t i = from; i < frames.size(); ++i)
		EXPECT_FALSE(frames[i].find("\"context\":\"hall-") != std::string::npos &&
		             frames[i].find("\"setImage\"") != std::string::npos)
		    << frames[i];

	from = mDeck.mark();
	mStage = std::make_unique<RealVlc>(mStagePort, mStagePassword);
	ASSERT_TRUE(mStage->ready()) << mStage->report();
	// Within the paused poll's probes: at most 10 seconds, and a moment more.
	EXPECT_TRUE(imageSent("stage-next", false, from));
	EXPECT_TRUE(mDeck.waitFor(setTitle("stage-title", statusOf(*mStage).songTitle()), from, kPlayersWait));
}
