#include <gtest/gtest.h>

#include "FakeVlcServer.h"
#include "HostileDocuments.h"
#include "ResidentMemory.h"
#include "player/VlcConnectionManager.h"
#include "player/VlcStatus.h"

using nlohmann::json;
using namespace HostileDocuments;

namespace
{
std::string repeated(const std::string& piece, std::size_t times)
{
	std::string text;
	for (std::size_t i = 0; i < times; ++i)
		text += piece;
	return text;
}

json statusWithMeta(const char* name, const std::string& value)
{
	return {{"state", "playing"}, {"information", {{"category", {{"meta", {{name, value}}}}}}}};
}

}

TEST(VlcStatusTitle, TextsForTheKeyKeepTheirFirstCharactersAndAreNeverCutInsideOne)
{
	const std::size_t limit = VlcStatus::kMaxSongTitleCharacters;
	struct Case
	{
		const char* name;
		std::string title;
		std::string kept;
	};
	const std::string e = "\xc3\xa9";              // é, two bytes
	const std::string euro = "\xe2\x82\xac";       // €, three bytes
	const std::string face = "\xf0\x9f\x98\x80";  // an emoji, four bytes
	const Case cases[] = {
		{"empty", "", ""},
		{"short", "Song", "Song"},
		{"exactly the limit", std::string(limit, 'a'), std::string(limit, 'a')},
		{"one over", std::string(limit + 1, 'a'), std::string(limit, 'a')},
		{"seven MiB", std::string(7 << 20, 'a'), std::string(limit, 'a')},
		{"two-byte characters", repeated(e, limit + 10), repeated(e, limit)},
		{"four-byte characters", repeated(face, limit + 1), repeated(face, limit)},
		{"mixed widths across the cut", std::string(limit - 2, 'a') + euro + face + e + "b",
		 std::string(limit - 2, 'a') + euro + face},
	};
	for (const Case& c : cases)
	{
		const VlcStatus titled(statusWithMeta("title", c.title));
		EXPECT_EQ(titled.songTitle(), c.kept) << c.name;
		EXPECT_EQ(titled.displayTitle(), c.kept) << c.name;
		EXPECT_EQ(VlcStatus(statusWithMeta("now_playing", c.title)).displayTitle(), c.kept) << c.name;
		// The file name's extension goes before the cut.
		if (!c.title.empty())
		{
			EXPECT_EQ(VlcStatus(statusWithMeta("filename", c.title + ".ogg")).displayTitle(), c.kept) << c.name;
		}
	}
}

class VlcBodyLimitTest : public testing::Test
{
protected:
	void SetUp() override
	{
		client.setPort(server.portText());
		client.setPassword("secret");
		server.setMode(FakeVlcServer::Mode::Raw);
	}

	FakeVlcServer server;
	VlcConnectionManager client;
};

TEST_F(VlcBodyLimitTest, TheCostliestBodyWithinTheLimitIsReadInLittleMemory)
{
	const std::string body = emptyObjects(VlcConnectionManager::kMaxBodySize);
	ASSERT_EQ(body.size(), VlcConnectionManager::kMaxBodySize);
	server.setRawAnswer(httpOk(body));

	const std::size_t before = ResidentMemory::current();
	ResidentMemory::resetPeak();
	json result;
	ASSERT_TRUE(client.getStatus(result));
	EXPECT_EQ(result.size(), (body.size() - 1) / 3);
	const std::size_t peak = ResidentMemory::peak();

	if (const char* reason = ResidentMemory::notMeasured())
		GTEST_SKIP() << reason;
	EXPECT_LT(peak - before, 64u << 20);
}

TEST_F(VlcBodyLimitTest, ABodyBeyondTheLimitOrNestedTooDeepIsAnError)
{
	struct Case
	{
		const char* name;
		std::string answer;
		std::string logMessage;
	};
	const std::size_t limit = VlcConnectionManager::kMaxBodySize;
	const std::string tooLong = "Error connecting to VLC Server: body limit exceeded";
	const Case cases[] = {
		{"one byte over", httpOk(emptyObjects(limit + 1)), tooLong},
		{"8 MiB of empty objects", httpOk(emptyObjects(8 << 20)), tooLong},
		{"8 MiB without a length, until the connection ends",
		 "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + emptyObjects(8 << 20), tooLong},
		{"nested to the body limit", httpOk(deepArrays(limit / 2)),
		 "Received Unknown Error from Server: status 200 with a body that is not JSON"},
	};
	for (const Case& c : cases)
	{
		server.setRawAnswer(c.answer);
		const std::size_t before = ResidentMemory::current();
		ResidentMemory::resetPeak();
		json result;
		EXPECT_FALSE(client.getStatus(result)) << c.name;
		EXPECT_EQ(result.value("logMessage", ""), c.logMessage) << c.name;
		if (!ResidentMemory::notMeasured())
		{
			EXPECT_LT(ResidentMemory::peak() - before, 64u << 20) << c.name;
		}
	}
	if (const char* reason = ResidentMemory::notMeasured())
		GTEST_SKIP() << reason;
}
