#include <string>

#include <gtest/gtest.h>

#include "player/VlcMrl.h"

TEST(VlcMrl, PathsBecomeFileUrlsAndUrlsAreKept)
{
	struct Case
	{
		const char* media;
		const char* mrl;
	};
	const Case cases[] = {
		{"/music/song.flac", "file:///music/song.flac"},
		{"/music/Été 85 (live) #2.flac", "file:///music/%C3%89t%C3%A9%2085%20%28live%29%20%232.flac"},
		{"/a/100%+&b=c?.ogg", "file:///a/100%25%2B%26b%3Dc%3F.ogg"},
		{"  /padded.ogg\n", "file:///padded.ogg"},
		{"C:\\Users\\Zoë\\My Music\\a.mp3", "file:///C:/Users/Zo%C3%AB/My%20Music/a.mp3"},
		{"d:/films/x y.mkv", "file:///d:/films/x%20y.mkv"},
		{"\\\\nas\\share\\a b.mp3", "file://nas/share/a%20b.mp3"},
		{"http://radio.example:8000/live?id=3&x=%20", "http://radio.example:8000/live?id=3&x=%20"},
		{"https://example.com/a b/é", "https://example.com/a%20b/%C3%A9"},
		{"file:///already/enc%20oded.ogg", "file:///already/enc%20oded.ogg"},
		{"file:///not encoded.ogg", "file:///not%20encoded.ogg"},
		{"cdda:///dev/sr0", "cdda:///dev/sr0"},
		{"rtsp://cam.local/stream", "rtsp://cam.local/stream"},
		{"relative/song.ogg", "relative/song.ogg"},
		{"", ""},
		{" \t ", ""},
	};
	for (const Case& c : cases)
		EXPECT_EQ(VlcMrl::fromMedia(c.media), c.mrl) << c.media;
}

TEST(VlcMrl, AQueryValueKeepsOnlyUnreservedBytes)
{
	EXPECT_EQ(VlcMrl::queryValue("file:///a%20b.ogg"), "file%3A%2F%2F%2Fa%2520b.ogg");
	EXPECT_EQ(VlcMrl::queryValue("x&option=:sout=#file{dst=/tmp/y}"),
	          "x%26option%3D%3Asout%3D%23file%7Bdst%3D%2Ftmp%2Fy%7D");
	EXPECT_EQ(VlcMrl::queryValue("a+b c\r\n"), "a%2Bb%20c%0D%0A");
	EXPECT_EQ(VlcMrl::queryValue("AZaz09-._~"), "AZaz09-._~");
}

TEST(VlcMrl, TheSameMediaIsKnownWhateverBytesVlcDecodes)
{
	struct Case
	{
		const char* left;
		const char* right;
		bool same;
	};
	const Case cases[] = {
		{"file:///a/%C3%A9t%C3%A9%2085.mka", "file:///a/%c3%a9t%c3%a9 85.mka", true},
		{"file:///a/%C3%A9t%C3%A9%2085.mka", "file:///a/\xC3\xA9t\xC3\xA9%2085.mka", true},
		{"file:///a/b.ogg", "file:///a/c.ogg", false},
		{"http://x/100%", "http://x/100%", true},
		{"http://x/%4", "http://x/%4", true},
		{"http://x/%zz", "http://x/%ZZ", false},
		{"", "", false},
	};
	for (const Case& c : cases)
		EXPECT_EQ(VlcMrl::sameMedia(c.left, c.right), c.same) << c.left << " and " << c.right;
}

// What VLC 3's "addsubtitle" takes: a local path, never an MRL (it would prefix it with its folder).
TEST(VlcMrl, ALocalFileIsGivenAsItsPathFromAPathOrAFileUrl)
{
	struct Case
	{
		const char* media;
		const char* path;
	};
	const Case cases[] = {
		{"/films/Été 85.srt", "/films/Été 85.srt"},
		{"  /films/a.srt\n", "/films/a.srt"},
		{"C:\\Films\\a b.srt", "C:\\Films\\a b.srt"},
		{"\\\\server\\share\\a.srt", "\\\\server\\share\\a.srt"},
		{"file:///films/%C3%89t%C3%A9%2085.srt", "/films/Été 85.srt"},
		{"file:///C:/Films/a%20b.srt", "C:/Films/a b.srt"},
		{"file://server/share/a.srt", "//server/share/a.srt"},
		{"http://example.com/a.srt", ""},
		{"films/a.srt", ""},
		{"file://", ""},
		{"", ""},
	};
	for (const Case& c : cases)
		EXPECT_EQ(VlcMrl::localPath(c.media), c.path) << c.media;
}
