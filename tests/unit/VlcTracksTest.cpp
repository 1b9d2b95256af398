#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "player/VlcStatus.h"
#include "player/VlcTracks.h"

using nlohmann::json;

namespace
{
const json kCategories = json::parse(R"doc({
	"meta": {"title": "Two Voices"},
	"Stream 10": {"Type": "Subtitle", "Language": "English", "Description": "English subtitles"},
	"Stream 2": {"Type": "Audio", "Language": "French", "Description": "Fr", "Codec": "Opus Audio (Opus)"},
	"Stream 0": {"Type": "Audio", "Description": "Commentary", "Codec": "Opus Audio (Opus)"},
	"Stream 1": {"Type": "Video", "Codec": "H264 - MPEG-4 AVC (part 10) (avc1)"},
	"Stream 3": {"Type": "Audio", "Codec": "MPEG Audio layer 1/2 (mpga)"},
	"Stream 4": "not an object",
	"Stream -1": {"Type": "Audio"},
	"Stream 99999999999": {"Type": "Audio"},
	"Streams 5": {"Type": "Audio"}
})doc");
}

TEST(VlcTracks, TheStreamCategoriesGiveTheTracksByIdWithTheirTexts)
{
	const std::vector<VlcTrack> tracks = VlcTracks::fromCategories(kCategories);
	const std::vector<VlcTrack> expected = {
		{0, VlcTrackType::Audio, "", "Commentary", "Opus Audio (Opus)"},
		{1, VlcTrackType::Video, "", "", "H264 - MPEG-4 AVC (part 10) (avc1)"},
		{2, VlcTrackType::Audio, "French", "Fr", "Opus Audio (Opus)"},
		{3, VlcTrackType::Audio, "", "", "MPEG Audio layer 1/2 (mpga)"},
		{10, VlcTrackType::Subtitle, "English", "English subtitles", ""},
	};
	EXPECT_EQ(tracks, expected);
	EXPECT_TRUE(VlcTracks::fromCategories(json::array()).empty());
	EXPECT_EQ(VlcTracks::fromCategories({{"Stream 7", {{"Type", "Teletext"}}}}).at(0).type, VlcTrackType::Other);
}

TEST(VlcTracks, AStatusKeepsItsTracksBoundedAndCutAsTitles)
{
	json categories = json::object();
	for (int id = 0; id < 200; ++id)
		categories["Stream " + std::to_string(id)] = {{"Type", "Audio"}, {"Language", std::string(1000, 'x')}};
	const VlcStatus status(json{{"information", {{"category", categories}}}});
	ASSERT_EQ(status.tracks().size(), VlcTracks::kMaxTracks);
	EXPECT_EQ(status.tracks()[0].language.size(), VlcStatus::kMaxSongTitleCharacters);
	// The lowest numbers, in their order: not "Stream 0, 1, 10, 100…" as their names sort.
	for (std::size_t place = 0; place < VlcTracks::kMaxTracks; ++place)
		EXPECT_EQ(status.tracks()[place].id, static_cast<int>(place));
	const std::vector<VlcTrack> audio = VlcTracks::ofType(status.tracks(), VlcTrackType::Audio);
	EXPECT_EQ(VlcTracks::next(audio, 1, false), 2);
	EXPECT_EQ(VlcTracks::next(audio, 9, false), 10);
	EXPECT_NE(status, VlcStatus(json{{"information", {{"category", {{"meta", json::object()}}}}}}));
}

TEST(VlcTracks, LabelsTakeTheLanguageThenTheDescriptionThenTheCodec)
{
	const std::vector<VlcTrack> tracks = VlcTracks::fromCategories(kCategories);
	EXPECT_EQ(VlcTracks::label(tracks[2]), "French");
	EXPECT_EQ(VlcTracks::label(tracks[0]), "Commentary");
	EXPECT_EQ(VlcTracks::label(tracks[3]), "MPEG Audio layer 1/2");
}

// VLC's codec texts, by the short name that fits a key.
TEST(VlcTracks, ACodecIsShownByItsShortName)
{
	struct Case
	{
		const char* codec;
		const char* shown;
	};
	const Case cases[] = {
		{"FLAC (Free Lossless Audio Codec) (flac)", "FLAC"},
		{"MPEG AAC Audio (mp4a)", "MPEG AAC Audio"},
		{"H264 - MPEG-4 AVC (part 10) (avc1)", "H264 - MPEG-4 AVC"},
		{"Vorbis", "Vorbis"},
		{"(weird)", "(weird)"},
		{"", ""},
	};
	for (const Case& c : cases)
	{
		VlcTrack track;
		track.codec = c.codec;
		EXPECT_EQ(VlcTracks::label(track), c.shown) << c.codec;
	}
}

TEST(VlcTracks, StepsGoRoundTheTracksOfAKindAndThroughOffWhenItIsOne)
{
	const std::vector<VlcTrack> audio = VlcTracks::ofType(VlcTracks::fromCategories(kCategories), VlcTrackType::Audio);
	ASSERT_EQ(audio.size(), 3u);
	const int off = VlcTracks::kOff;
	struct Case
	{
		int current;
		bool withOff;
		int steps;
		int expected;
	};
	const Case cases[] = {
		{0, false, 1, 2},     {2, false, 1, 3},     {3, false, 1, 0},     {0, false, -1, 3},
		{0, false, 4, 2},     {3, false, -7, 2},    {0, true, 1, 2},      {3, true, 1, off},
		{off, true, 1, 0},    {off, true, -1, 3},   {0, true, -1, off},
		// An id that is none of the tracks stands before the first and after the last.
		{77, false, 1, 0},    {77, false, -1, 3},   {77, true, 1, 0},     {77, true, -1, off},
		{off, false, 1, 0},
	};
	for (const Case& c : cases)
		EXPECT_EQ(VlcTracks::step(audio, c.current, c.withOff, c.steps), c.expected)
		    << c.current << (c.withOff ? " with off, " : ", ") << c.steps << " steps";
	EXPECT_EQ(VlcTracks::next(audio, 2, false), 3);
	EXPECT_EQ(VlcTracks::next({}, 2, true), off);
	EXPECT_EQ(VlcTracks::find(audio, 3)->codec, "MPEG Audio layer 1/2 (mpga)");
	EXPECT_EQ(VlcTracks::find(audio, 1), nullptr);
}
