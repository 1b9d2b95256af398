#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "GlobalSettingsStore.h"
#include "TemporaryFolder.h"

using nlohmann::json;

namespace
{
// A fresh folder of this test's own, removed afterwards.
class SettingsFolder : public ::testing::Test
{
protected:
	static unsigned modeOf(const std::string& path)
	{
		struct stat info {};
		EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
		return info.st_mode & 07777;
	}

	TemporaryFolder mTemporary{"settings"};
	const std::string mFolder = mTemporary.path();
};
}

TEST_F(SettingsFolder, WritesAFileOnlyTheUserCanReadWhateverTheUmask)
{
	const std::string file = mFolder + "/config/vlc-deck-simulator/global-settings.json";
	const mode_t previous = ::umask(0);
	GlobalSettingsStore store(file);
	std::string error;
	const bool stored = store.replace({{"vlcHost", "127.0.0.1"}, {"vlcPassword", "s3cret"}}, error);
	::umask(previous);
	ASSERT_TRUE(stored) << error;
	EXPECT_EQ(modeOf(file), 0600u);
	EXPECT_EQ(modeOf(mFolder + "/config/vlc-deck-simulator"), 0700u);

	GlobalSettingsStore again(file);
	ASSERT_TRUE(again.load(error)) << error;
	EXPECT_EQ(again.settings(), json({{"vlcHost", "127.0.0.1"}, {"vlcPassword", "s3cret"}}));
}

TEST_F(SettingsFolder, TightensAFileThatWasReadableByOthers)
{
	const std::string file = mFolder + "/global-settings.json";
	std::ofstream(file) << "{}";
	::chmod(file.c_str(), 0644);
	GlobalSettingsStore store(file);
	std::string error;
	ASSERT_TRUE(store.replace({{"vlcPassword", "p"}}, error)) << error;
	EXPECT_EQ(modeOf(file), 0600u);
}

TEST_F(SettingsFolder, AMissingFileIsAnEmptyStoreAndABrokenOneIsReported)
{
	std::string error;
	GlobalSettingsStore missing(mFolder + "/none.json");
	EXPECT_TRUE(missing.load(error));
	EXPECT_EQ(missing.settings(), json::object());

	for (const char* content : {"{\"vlcHost\":", "[1,2]", ""})
	{
		const std::string file = mFolder + "/broken.json";
		std::ofstream(file) << content;
		GlobalSettingsStore broken(file);
		error.clear();
		EXPECT_FALSE(broken.load(error)) << content;
		EXPECT_FALSE(error.empty());
		EXPECT_EQ(broken.settings(), json::object()) << content;
	}
}

TEST(GlobalSettingsStore, InMemoryOnlyWithoutAFileAndOnlyObjects)
{
	GlobalSettingsStore store;
	std::string error;
	EXPECT_TRUE(store.replace({{"vlcPort", "8080"}}, error));
	EXPECT_FALSE(store.replace(json::array(), error));
	EXPECT_EQ(store.settings(), json({{"vlcPort", "8080"}}));
}

TEST(GlobalSettingsStore, MasksPasswordsForDisplay)
{
	GlobalSettingsStore store;
	std::string error;
	ASSERT_TRUE(store.replace({{"vlcHost", "h"}, {"vlcPassword", "hunter2"}, {"VLCPASSWORD2", "x"}, {"other", "y"}}, error));
	EXPECT_EQ(store.masked(), json({{"vlcHost", "h"}, {"vlcPassword", "********"}, {"VLCPASSWORD2", "********"}, {"other", "y"}}));
	EXPECT_EQ(store.secrets().size(), 2u);

	ASSERT_TRUE(store.replace({{"vlcPassword", ""}}, error));
	EXPECT_EQ(store.masked(), json({{"vlcPassword", ""}}));
	EXPECT_TRUE(store.secrets().empty());
}

// A further player's password is as secret as the first player's, however deep it lies.
TEST(GlobalSettingsStore, MasksThePasswordsOfFurtherPlayersAtAnyDepth)
{
	GlobalSettingsStore store;
	std::string error;
	const json settings = {
	    {"vlcPassword", "first-pw"},
	    {"vlcPlayers",
	     {{{"id", "0a0b0c0d"}, {"host", "h"}, {"password", "stage-pw"}},
	      {{"id", "0e0f0a0b"}, {"password", ""}},
	      {{"id", "0c0d0e0f"}, {"password", 1234}},
	      {{"nested", {{"deeper", {{"vlcPassword", "deep-pw"}}}}}}}},
	};
	ASSERT_TRUE(store.replace(settings, error));
	EXPECT_EQ(store.masked(), json({
	                              {"vlcPassword", "********"},
	                              {"vlcPlayers",
	                               {{{"id", "0a0b0c0d"}, {"host", "h"}, {"password", "********"}},
	                                {{"id", "0e0f0a0b"}, {"password", ""}},
	                                {{"id", "0c0d0e0f"}, {"password", "********"}},
	                                {{"nested", {{"deeper", {{"vlcPassword", "********"}}}}}}}},
	                          }));
	std::vector<std::string> secrets = store.secrets();
	std::sort(secrets.begin(), secrets.end());
	EXPECT_EQ(secrets, (std::vector<std::string>{"deep-pw", "first-pw", "stage-pw"}));
	EXPECT_EQ(redactSecrets(settings.dump(), secrets).find("-pw"), std::string::npos);
}

TEST(RedactSecrets, MasksEveryOccurrenceRawAndJsonEscaped)
{
	struct Case { std::string text; std::string expected; };
	const std::vector<std::string> secrets = {"pa\"ss", "abc"};
	const Case cases[] = {
		{"no secret here", "no secret here"},
		{"abc and abcabc", "******** and ****************"},
		{R"({"vlcPassword":"pa\"ss"})", R"({"vlcPassword":"********"})"},
		{"raw pa\"ss", "raw ********"},
	};
	for (const Case& c : cases)
		EXPECT_EQ(redactSecrets(c.text, secrets), c.expected) << c.text;
	EXPECT_EQ(redactSecrets("text", {""}), "text");
}
