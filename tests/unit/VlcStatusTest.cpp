#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "TestPaths.h"
#include "player/VlcStatus.h"
#include "player/VlcStatusReader.h"

using nlohmann::json;

namespace
{
json capturedStatus(const std::string& inName)
{
	std::ifstream file(TestPaths::sourceDir() + "/tests/data/" + inName);
	return json::parse(file);
}

struct Expected
{
	VlcPlayState playState;
	int volume;
	std::string artist;
	std::string album;
	std::string artworkUrl;
	std::string title;
};

void expectStatus(const VlcStatus& inStatus, const Expected& inExpected, const std::string& inWhat)
{
	EXPECT_EQ(inStatus.playState(), inExpected.playState) << inWhat;
	EXPECT_EQ(inStatus.volume(), inExpected.volume) << inWhat;
	EXPECT_EQ(inStatus.albumArtist(), inExpected.artist) << inWhat;
	EXPECT_EQ(inStatus.albumTitle(), inExpected.album) << inWhat;
	EXPECT_EQ(inStatus.artworkUrl(), inExpected.artworkUrl) << inWhat;
	EXPECT_EQ(inStatus.songTitle(), inExpected.title) << inWhat;
}

json withMeta(const json& inMeta)
{
	return {{"state", "playing"}, {"volume", 200}, {"information", {{"category", {{"meta", inMeta}}}}}};
}
}

TEST(VlcStatus, DefaultsAreUnknownZeroAndEmpty)
{
	expectStatus(VlcStatus(), {Unknown, 0, "", "", "", ""}, "default");
	EXPECT_EQ(static_cast<int>(Unknown), 0);
	EXPECT_EQ(static_cast<int>(Playing), 1);
	EXPECT_EQ(static_cast<int>(Paused), 2);
	EXPECT_EQ(static_cast<int>(Stopped), 3);
}

TEST(VlcStatus, DocumentsCapturedFromVlc)
{
	struct Case { const char* file; Expected expected; };
	const Case cases[] = {
		{"vlc-status-playing.json", {Playing, 256, "The Test Tones", "Sine Studies", "", "First Light"}},
		{"vlc-status-paused.json", {Paused, 256, "The Test Tones", "Sine Studies", "", "First Light"}},
		// A stopped VLC reports no "information" at all.
		{"vlc-status-stopped.json", {Stopped, 256, "", "", "", ""}},
	};
	for (const Case& c : cases)
		expectStatus(VlcStatus(capturedStatus(c.file)), c.expected, c.file);
}

TEST(VlcStatus, EachFieldTakesOnlyItsOwnTypeAndFallsBackAlone)
{
	const json meta = {{"title", "T"}, {"artist", "A"}, {"album", "B"}, {"artwork_url", "file:///c.png"}};
	struct Case { const char* what; json document; Expected expected; };
	const Case cases[] = {
		{"full", withMeta(meta), {Playing, 200, "A", "B", "file:///c.png", "T"}},
		{"empty object", json::object(), {Unknown, 0, "", "", "", ""}},
		{"paused", {{"state", "paused"}}, {Paused, 0, "", "", "", ""}},
		{"stopped", {{"state", "stopped"}}, {Stopped, 0, "", "", "", ""}},
		{"state in capitals", {{"state", "Playing"}}, {Unknown, 0, "", "", "", ""}},
		{"state with a blank", {{"state", "playing "}}, {Unknown, 0, "", "", "", ""}},
		{"state not text", {{"state", 1}}, {Unknown, 0, "", "", "", ""}},
		{"volume as float", {{"volume", 256.0}}, {Unknown, 0, "", "", "", ""}},
		{"volume as text", {{"volume", "256"}}, {Unknown, 0, "", "", "", ""}},
		{"volume as boolean", {{"volume", true}}, {Unknown, 0, "", "", "", ""}},
		{"volume negative", {{"volume", -5}}, {Unknown, -5, "", "", "", ""}},
		{"information without category", {{"state", "paused"}, {"volume", 12}, {"information", {{"chapter", 0}}}},
		 {Paused, 12, "", "", "", ""}},
		{"category not an object", {{"information", {{"category", json::array({meta})}}}}, {Unknown, 0, "", "", "", ""}},
		{"meta at the wrong level", {{"information", {{"meta", meta}}}}, {Unknown, 0, "", "", "", ""}},
		{"title a number", withMeta({{"title", 7}, {"artist", "A"}, {"album", "B"}}), {Playing, 200, "A", "B", "", ""}},
		{"array", json::array({{{"state", "playing"}}}), {Unknown, 0, "", "", "", ""}},
		{"string", json("playing"), {Unknown, 0, "", "", "", ""}},
		{"null", json(nullptr), {Unknown, 0, "", "", "", ""}},
	};
	for (const Case& c : cases)
		expectStatus(VlcStatus(c.document), c.expected, c.what);
}

TEST(VlcStatus, AnUnrecognisedStateKeepsThePlayStateWhileTheRestIsReplaced)
{
	VlcStatus status(withMeta({{"title", "Old"}, {"artist", "A"}}));
	status.readJsonPayload({{"state", "buffering"}, {"volume", 3}});
	expectStatus(status, {Playing, 3, "", "", "", ""}, "unknown state on a playing record");

	status.readJsonPayload({{"state", "stopped"}});
	EXPECT_EQ(status.playState(), Stopped);
	status.readJsonPayload(json::array());
	EXPECT_EQ(status.playState(), Stopped);
}

TEST(VlcStatus, DisplayTitleTakesNowPlayingThenTitleThenTheFileName)
{
	const json radio = {{"title", "Radio Sine FM"}, {"now_playing", "The Test Tones - First Light"},
	                    {"filename", "listen.mp3"}, {"genre", "Ambient"}};
	struct Case { const char* what; json document; std::string expected; };
	const Case cases[] = {
		{"captured tagged file", capturedStatus("vlc-status-playing.json"), "First Light"},
		{"captured stopped player", capturedStatus("vlc-status-stopped.json"), ""},
		{"radio stream: the song, not the station", withMeta(radio), "The Test Tones - First Light"},
		{"radio between songs", withMeta({{"title", "Radio Sine FM"}, {"now_playing", ""}}), "Radio Sine FM"},
		{"untagged file", withMeta({{"filename", "02-untitled take.flac"}}), "02-untitled take"},
		{"empty title", withMeta({{"title", ""}, {"filename", "b.ogg"}}), "b"},
		{"several dots", withMeta({{"filename", "live.at.home.mp3"}}), "live.at.home"},
		{"no extension", withMeta({{"filename", "README"}}), "README"},
		{"only an extension", withMeta({{"filename", ".ogg"}}), ".ogg"},
		{"now playing not text", withMeta({{"now_playing", 3}, {"title", "T"}}), "T"},
		{"nothing to name it by", withMeta(json::object()), ""},
	};
	for (const Case& c : cases)
		EXPECT_EQ(VlcStatus(c.document).displayTitle(), c.expected) << c.what;
}

TEST(VlcStatus, ANewDocumentReplacesTheStreamsNowPlayingAndFileName)
{
	VlcStatus status(withMeta({{"title", "Station"}, {"now_playing", "Song"}, {"filename", "x.mp3"}}));
	EXPECT_EQ(status.nowPlaying(), "Song");
	EXPECT_EQ(status.fileName(), "x.mp3");
	status.readJsonPayload(withMeta({{"title", "Next file"}}));
	EXPECT_EQ(status.nowPlaying(), "");
	EXPECT_EQ(status.fileName(), "");
	EXPECT_EQ(status.displayTitle(), "Next file");
}

namespace
{
struct Playback
{
	double time;
	double length;
	double position;
	double rate;
	bool random;
	bool loop;
	bool repeat;
	bool fullscreen;
	int currentPlaylistId;
	std::string nowPlaying;
	std::string fileName;
};

void expectPlayback(const VlcStatus& inStatus, const Playback& inExpected, const std::string& inWhat)
{
	EXPECT_DOUBLE_EQ(inStatus.time(), inExpected.time) << inWhat;
	EXPECT_DOUBLE_EQ(inStatus.length(), inExpected.length) << inWhat;
	EXPECT_DOUBLE_EQ(inStatus.position(), inExpected.position) << inWhat;
	EXPECT_DOUBLE_EQ(inStatus.rate(), inExpected.rate) << inWhat;
	EXPECT_EQ(inStatus.random(), inExpected.random) << inWhat;
	EXPECT_EQ(inStatus.loop(), inExpected.loop) << inWhat;
	EXPECT_EQ(inStatus.repeat(), inExpected.repeat) << inWhat;
	EXPECT_EQ(inStatus.fullscreen(), inExpected.fullscreen) << inWhat;
	EXPECT_EQ(inStatus.currentPlaylistId(), inExpected.currentPlaylistId) << inWhat;
	EXPECT_EQ(inStatus.nowPlaying(), inExpected.nowPlaying) << inWhat;
	EXPECT_EQ(inStatus.fileName(), inExpected.fileName) << inWhat;
}

const Playback kNothing = {0, 0, 0, 1, false, false, false, false, -1, "", ""};
}

TEST(VlcStatusPlayback, DocumentsCapturedFromVlc)
{
	struct Case { const char* file; Playback expected; };
	const Case cases[] = {
		{"vlc-status-playing.json", {1, 20, 0.097777798771858, 1, false, true, false, false, 5, "", "01-first-light.ogg"}},
		{"vlc-status-paused.json", {1, 20, 0.097777798771858, 1, false, true, false, false, 5, "", "01-first-light.ogg"}},
		{"vlc-status-stopped.json", {0, 0, 0, 1, false, true, false, false, -1, "", ""}},
	};
	for (const Case& c : cases)
		expectPlayback(VlcStatus(capturedStatus(c.file)), c.expected, c.file);
}

TEST(VlcStatusPlayback, NumbersOfEitherKindAndFlagsAsBooleansOrNumbers)
{
	const json stream = {{"information", {{"category", {{"meta", {{"title", "Radio One"}, {"now_playing", "Artist - Song"}, {"filename", "listen"}}}}}}}};
	struct Case { const char* what; json document; Playback expected; };
	const Case cases[] = {
		{"empty object", json::object(), kNothing},
		{"not an object", json::array({{{"time", 3}}}), kNothing},
		// VLC 4 writes fractions, booleans for every flag and a float rate.
		{"fractions", {{"time", 61.75}, {"length", 245.5}, {"position", 0.25}, {"rate", 1.5}, {"random", true},
		               {"loop", false}, {"repeat", true}, {"fullscreen", true}, {"currentplid", 12}},
		 {61.75, 245.5, 0.25, 1.5, true, false, true, true, 12, "", ""}},
		// A live stream: no length, sometimes -1.
		{"live stream", {{"time", 3600}, {"length", -1}, {"currentplid", 3}},
		 {3600, -1, 0, 1, false, false, false, false, 3, "", ""}},
		{"fullscreen 0 without video", {{"fullscreen", 0}}, kNothing},
		{"fullscreen 1", {{"fullscreen", 1}}, {0, 0, 0, 1, false, false, false, true, -1, "", ""}},
		{"flags as text are not flags", {{"random", "true"}, {"loop", "1"}, {"repeat", nullptr}}, kNothing},
		{"numbers as text fall back", {{"time", "12"}, {"length", "20"}, {"rate", "2"}, {"currentplid", "4"}}, kNothing},
		{"a huge play list id", {{"currentplid", 1e12}}, kNothing},
		{"a fractional play list id", {{"currentplid", 7.0}}, {0, 0, 0, 1, false, false, false, false, 7, "", ""}},
		{"stream metadata", stream, {0, 0, 0, 1, false, false, false, false, -1, "Artist - Song", "listen"}},
	};
	for (const Case& c : cases)
		expectPlayback(VlcStatus(c.document), c.expected, c.what);
}

TEST(VlcStatusPlayback, EveryFieldIsReplacedByTheNextDocument)
{
	VlcStatus status({{"time", 5}, {"length", 9}, {"rate", 2}, {"random", true}, {"currentplid", 4},
	                  {"information", {{"category", {{"meta", {{"now_playing", "x"}, {"filename", "f"}}}}}}}});
	status.readJsonPayload(json::object());
	expectPlayback(status, kNothing, "after an empty document");
}

// The delays, the chapters and titles, the aspect ratio and the versions, each of its own type
// or its fallback alone; the chapters and titles count the entries VLC lists.
TEST(VlcStatusViewing, EachFieldTakesOnlyItsOwnTypeAndFallsBackAlone)
{
	struct Expected
	{
		double subtitleDelay, audioDelay;
		int chapter, chapters, title, titles;
		const char* aspectRatio;
		std::string version;
		int apiVersion;
	};
	struct Case { const char* what; json document; Expected expected; };
	const json chapters = {{"chapter", 2}, {"chapters", {0, 1, 2, 3}}, {"title", 1}, {"titles", {0, 1}}};
	const Case cases[] = {
		{"as VLC 3.0.24 reports a chaptered video",
		 {{"subtitledelay", 0.3}, {"audiodelay", -0.25}, {"aspectratio", "16:9"}, {"version", "3.0.24 Vetinari"},
		  {"apiversion", 3}, {"information", chapters}},
		 {0.3, -0.25, 2, 4, 1, 2, "16:9", "3.0.24 Vetinari", 3}},
		{"nothing of them", json::object(), {0, 0, 0, 0, 0, 0, "", "", 0}},
		{"delays as text", {{"subtitledelay", "0.3"}, {"audiodelay", true}}, {0, 0, 0, 0, 0, 0, "", "", 0}},
		{"lists that are no arrays", {{"information", {{"chapter", 1}, {"chapters", 3}, {"titles", {{"a", 1}}}}}},
		 {0, 0, 1, 0, 0, 0, "", "", 0}},
		{"a chapter that is no whole number of the range", {{"information", {{"chapter", -1}, {"title", "2"}}}},
		 {0, 0, 0, 0, 0, 0, "", "", 0}},
		{"an aspect ratio and versions of another type", {{"aspectratio", 1.5}, {"version", 3}, {"apiversion", "3"}},
		 {0, 0, 0, 0, 0, 0, "", "", 0}},
		{"a long version is cut", {{"version", std::string(300, 'v')}},
		 {0, 0, 0, 0, 0, 0, "", std::string(VlcStatus::kMaxShortText, 'v'), 0}},
	};
	for (const Case& c : cases)
	{
		const VlcStatus status(c.document);
		EXPECT_EQ(status.subtitleDelay(), c.expected.subtitleDelay) << c.what;
		EXPECT_EQ(status.audioDelay(), c.expected.audioDelay) << c.what;
		EXPECT_EQ(status.chapter(), c.expected.chapter) << c.what;
		EXPECT_EQ(status.chapterCount(), c.expected.chapters) << c.what;
		EXPECT_EQ(status.title(), c.expected.title) << c.what;
		EXPECT_EQ(status.titleCount(), c.expected.titles) << c.what;
		EXPECT_EQ(status.aspectRatio(), c.expected.aspectRatio) << c.what;
		EXPECT_EQ(status.version(), c.expected.version) << c.what;
		EXPECT_EQ(status.apiVersion(), c.expected.apiVersion) << c.what;
		EXPECT_EQ(status, VlcStatus(c.document)) << c.what;
	}
	EXPECT_NE(VlcStatus(json{{"subtitledelay", 0.1}}), VlcStatus(json{{"subtitledelay", 0.2}}));
	EXPECT_NE(VlcStatus(json{{"information", chapters}}), VlcStatus(json::object()));
}

// The status reader keeps what these fields need, the lists as their count, capped.
TEST(VlcStatusViewing, TheFieldsReadAloneGiveTheSame)
{
	json many = json::array();
	for (int i = 0; i < VlcStatus::kMaxListed + 5; ++i)
		many.push_back(i);
	const json document = {{"subtitledelay", 1.5}, {"aspectratio", "4:3"}, {"apiversion", 3},
	                       {"information", {{"chapter", 3}, {"chapters", many}, {"titles", {0, {{"deep", {1}}}}}}}};
	json fields;
	ASSERT_TRUE(VlcStatusReader::Read(document.dump(), fields));
	EXPECT_EQ(VlcStatus(fields), VlcStatus(document));
	EXPECT_EQ(VlcStatus(fields).chapterCount(), VlcStatus::kMaxListed);
	EXPECT_EQ(VlcStatus(fields).titleCount(), 2);
	EXPECT_EQ(fields["information"]["chapters"].size(), static_cast<std::size_t>(VlcStatus::kMaxListed));
}
