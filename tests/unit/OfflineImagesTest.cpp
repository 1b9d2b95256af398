#include <set>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "TemporaryFolder.h"
#include "TestPaths.h"
#include "plugin/deck/OfflineImages.h"

namespace
{
const char* const kActions[] = {
	"com.brisko.vlc.play", "com.brisko.vlc.pause", "com.brisko.vlc.playpause", "com.brisko.vlc.next",
	"com.brisko.vlc.prev", "com.brisko.vlc.volumeup", "com.brisko.vlc.volumedown", "com.brisko.vlc.title",
	"com.brisko.vlc.stop", "com.brisko.vlc.mute", "com.brisko.vlc.seekback", "com.brisko.vlc.seekforward",
	"com.brisko.vlc.time", "com.brisko.vlc.loop", "com.brisko.vlc.repeat", "com.brisko.vlc.shuffle",
	"com.brisko.vlc.fullscreen", "com.brisko.vlc.speed", "com.brisko.vlc.hotkey", "com.brisko.vlc.open",
	"com.brisko.vlc.playlistitem", "com.brisko.vlc.audiotrack", "com.brisko.vlc.subtitletrack",
	"com.brisko.vlc.subtitledelay", "com.brisko.vlc.audiodelay", "com.brisko.vlc.chapter", "com.brisko.vlc.aspectratio",
	"com.brisko.vlc.equalizer", "com.brisko.vlc.clearplaylist",
};
const std::string kPrefix = "data:image/png;base64,";

std::string readFile(const std::filesystem::path& inPath)
{
	std::ifstream file(inPath, std::ios::binary);
	return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Decodes standard Base64 with padding; a character outside the alphabet gives "?".
std::string decodeBase64(const std::string& inText)
{
	const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
	std::string bytes;
	unsigned buffer = 0;
	int bits = 0;
	for (const char c : inText)
	{
		if (c == '=')
			break;
		const std::size_t value = alphabet.find(c);
		if (value == std::string::npos)
			return "?";
		buffer = (buffer << 6) | static_cast<unsigned>(value);
		bits += 6;
		if (bits >= 8)
		{
			bits -= 8;
			bytes.push_back(static_cast<char>((buffer >> bits) & 0xff));
		}
	}
	return bytes;
}

// A plugin folder of its own, with the offline images the test writes into it.
class OfflineImagesFolder : public testing::Test
{
protected:
	void SetUp() override
	{
		ASSERT_TRUE(mPluginFolder.made());
		std::filesystem::create_directories(offlineFolder());
	}

	std::filesystem::path offlineFolder() const { return mPluginFolder.path() / "images" / "offline"; }

	void write(const std::string& inName, const std::string& inBytes)
	{
		std::ofstream(offlineFolder() / inName, std::ios::binary) << inBytes;
	}

	TemporaryFolder mPluginFolder{"vsd-offline-images"};
};
}

TEST(OfflineImages, EveryActionOfTheBuiltFolderHasItsOwnImageAsADataUrl)
{
	const OfflineImages images = OfflineImages::load(TestPaths::pluginFolder());
	EXPECT_EQ(images.all().size(), std::size(kActions));
	std::set<std::string> distinct;
	for (const char* action : kActions)
	{
		const std::string url = images.forAction(action);
		ASSERT_EQ(url.rfind(kPrefix, 0), 0u) << action;
		const std::string name = std::string(action).substr(std::string("com.brisko.vlc.").size());
		const auto file = std::filesystem::path(TestPaths::pluginFolder()) / "images" / "offline" / (name + "@2x.png");
		EXPECT_EQ(decodeBase64(url.substr(kPrefix.size())), readFile(file)) << action;
		distinct.insert(url);
	}
	EXPECT_EQ(distinct.size(), std::size(kActions)) << "two actions share an offline image";
	EXPECT_EQ(images.forAction("com.brisko.vlc.unknown"), "");
	EXPECT_EQ(images.forAction(""), "");
}

TEST_F(OfflineImagesFolder, EncodesTheFileExactlyAndLeavesOutWhatItCannotRead)
{
	// Lengths 9, 10 and 11 cover the three paddings of Base64.
	write("play@2x.png", std::string("\x89PNG\r\n\x1a\n\x00", 9));
	write("next@2x.png", std::string("\x89PNG\r\n\x1a\n\xff\xfe", 10));
	write("prev@2x.png", std::string("\x89PNG\r\n\x1a\nab+", 11));
	write("pause@2x.png", "GIF89a not a PNG");
	write("title@2x.png", "");
	std::filesystem::create_directory(offlineFolder() / "volumeup@2x.png");

	const OfflineImages images = OfflineImages::load(mPluginFolder.path().string());
	EXPECT_EQ(images.forAction("com.brisko.vlc.play"), kPrefix + "iVBORw0KGgoA");
	EXPECT_EQ(images.forAction("com.brisko.vlc.next"), kPrefix + "iVBORw0KGgr//g==");
	EXPECT_EQ(images.forAction("com.brisko.vlc.prev"), kPrefix + "iVBORw0KGgphYis=");
	EXPECT_EQ(images.all().size(), 3u);
}

TEST(OfflineImages, AFolderWithoutImagesGivesNone)
{
	for (const std::string& folder : {std::string(), std::string("/nonexistent/vsd.sdPlugin")})
	{
		const OfflineImages images = OfflineImages::load(folder);
		EXPECT_TRUE(images.all().empty()) << folder;
		EXPECT_EQ(images.forAction("com.brisko.vlc.play"), "") << folder;
	}
}

TEST(OfflineImages, ReadsAPluginFolderWhosePathIsOutsideAscii)
{
	// The plugin folder lies under the user's profile, whose name may be any text; the
	// path arrives as UTF-8, which Windows does not take for a narrow file name.
	TemporaryFolder root{"vsd-offline-images"};
	ASSERT_TRUE(root.made());
	const std::filesystem::path folder = root.path() / std::filesystem::u8path("J\xc3\xa9r\xc3\xb4me \xe6\x97\xa5\xe6\x9c\xac") / "x.sdPlugin";
	std::filesystem::create_directories(folder / "images" / "offline");
	std::ofstream(folder / "images" / "offline" / "play@2x.png", std::ios::binary) << std::string("\x89PNG\r\n\x1a\n\x00", 9);

	const OfflineImages images = OfflineImages::load(folder.u8string());
	EXPECT_EQ(images.forAction("com.brisko.vlc.play"), kPrefix + "iVBORw0KGgoA");
}
