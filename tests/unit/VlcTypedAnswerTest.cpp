#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "FakeVlcServer.h"
#include "player/VlcConnectionManager.h"

using nlohmann::json;

// The typed answers of the VLC client: the same requests as the JSON-filling operations, the
// status read into a VlcStatus and a failure into its typed report.
namespace
{
class TypedAnswers : public testing::Test
{
protected:
	void SetUp() override
	{
		vlc.setHost("127.0.0.1");
		vlc.setPort(server.portText());
		vlc.setPassword("pw");
	}

	FakeVlcServer server;
	VlcConnectionManager vlc;
};
}

TEST_F(TypedAnswers, AStatusIsReadAsThePollReadsIt)
{
	json document = FakeVlcServer::sampleStatus();
	document["volume"] = 300;
	server.setStatusDocument(document);
	VlcStatus status;
	VlcConnectionManager::Failure failure{"untouched", "", ""};
	ASSERT_TRUE(vlc.readStatus(status, failure));
	EXPECT_EQ(status.volume(), 300);
	EXPECT_EQ(status.displayTitle(), VlcStatus(document).displayTitle());
	EXPECT_EQ(failure.message, "untouched");
	ASSERT_TRUE(server.waitForRequests(1));
	EXPECT_EQ(server.requests()[0].substr(0, 31), "GET /requests/status.json HTTP/");

	ASSERT_TRUE(vlc.typed(&VlcConnectionManager::sendPause, status, failure));
	ASSERT_TRUE(server.waitForRequests(2));
	const std::string command = "GET /requests/status.json?command=pl_pause HTTP/1.1\r";
	EXPECT_EQ(server.requests()[1].substr(0, command.size()), command);
}

TEST_F(TypedAnswers, AFailureIsItsErrorReport)
{
	server.setMode(FakeVlcServer::Mode::Unauthorized);
	json report;
	ASSERT_FALSE(vlc.getStatus(report));
	VlcStatus status(FakeVlcServer::sampleStatus());
	VlcConnectionManager::Failure failure;
	ASSERT_FALSE(vlc.readStatus(status, failure));
	EXPECT_EQ(failure.message, report["message"]);
	EXPECT_EQ(failure.logMessage, report["logMessage"]);
	EXPECT_EQ(failure.reason, VlcErrorReason::kUnauthorized);
	EXPECT_EQ(status.displayTitle(), VlcStatus(FakeVlcServer::sampleStatus()).displayTitle()) << "left as it was";
}

TEST(VlcFailureReport, MembersThatAreMissingOrNoTextAreEmpty)
{
	const VlcConnectionManager::Failure failure =
	    VlcConnectionManager::Failure::fromReport({{"message", "m"}, {"logMessage", 3}});
	EXPECT_EQ(failure.message, "m");
	EXPECT_EQ(failure.logMessage, "");
	EXPECT_EQ(failure.reason, "");
	EXPECT_EQ(VlcConnectionManager::Failure::fromReport(json::array()).message, "");
}
