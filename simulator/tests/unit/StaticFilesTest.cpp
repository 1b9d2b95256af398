#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include "StaticFiles.h"
#include "TemporaryFolder.h"

namespace
{
// A plugin folder with a page and an image, and a secret file beside it.
class PluginFolder : public ::testing::Test
{
protected:
	void SetUp() override
	{
		mFolder = mRoot + "/com.brisko.vlc.sdPlugin";
		::mkdir(mFolder.c_str(), 0700);
		::mkdir((mFolder + "/images").c_str(), 0700);
		std::ofstream(mFolder + "/index.html") << "page";
		std::ofstream(mFolder + "/images/play@2x.png") << "big";
		std::ofstream(mFolder + "/images/play.png") << "small";
		std::ofstream(mFolder + "/images/logo.svg") << "svg";
		std::ofstream(mRoot + "/secret.txt") << "secret";
		(void)!::symlink((mRoot + "/secret.txt").c_str(), (mFolder + "/link.txt").c_str());
	}
	TemporaryFolder mTemporary{"files"};
	const std::string mRoot = mTemporary.path();
	std::string mFolder;
};
}

TEST_F(PluginFolder, FindsFilesAndCompletesImagePathsLikeTheApplication)
{
	struct Case { const char* request; const char* found; };
	const Case cases[] = {
		{"index.html", "/index.html"},
		{"/index.html", "/index.html"},
		{"images/play", "/images/play@2x.png"},
		{"images/play.png", "/images/play.png"},
		{"images/logo", "/images/logo.svg"},
		{"images/%70lay.png", "/images/play.png"},
	};
	for (const Case& c : cases)
		EXPECT_EQ(findFileInFolder(mFolder, c.request), mFolder + c.found) << c.request;
}

TEST_F(PluginFolder, RefusesEverythingOutsideTheFolder)
{
	const char* requests[] = {
		"../secret.txt", "images/../../secret.txt", "%2e%2e/secret.txt", "..%2fsecret.txt", "link.txt",
		"images", "", "images//play.png", "./index.html", "index.html%00.png", "%zz", "images/none",
		"..\\secret.txt",
	};
	for (const char* request : requests)
		EXPECT_EQ(findFileInFolder(mFolder, request), "") << request;
}

TEST(MediaType, FollowsTheExtension)
{
	EXPECT_EQ(mediaTypeFor("/a/b.html"), "text/html; charset=utf-8");
	EXPECT_EQ(mediaTypeFor("/a/b@2x.png"), "image/png");
	EXPECT_EQ(mediaTypeFor("/a.b/c"), "application/octet-stream");
}
