#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// The kind of an elementary stream, as VLC's "Type" names it.
enum class VlcTrackType
{
	Audio,
	Video,
	Subtitle,
	Other,
};

// One stream of the item that plays, from one "Stream N" category of the status's information.
// Its id is the N, which is also the value that VLC's audio_track, video_track and
// subtitle_track commands take (VLC numbers the categories by the streams' own ids).
struct VlcTrack
{
	int id = 0;
	VlcTrackType type = VlcTrackType::Other;
	std::string language;
	std::string description;
	std::string codec;

	bool operator==(const VlcTrack& inOther) const;
	bool operator!=(const VlcTrack& inOther) const { return !(*this == inOther); }
};

// The tracks of a status document and the choices among them.
//
//     const std::vector<VlcTrack> audio = VlcTracks::ofType(status.tracks(), VlcTrackType::Audio);
//     const int next = VlcTracks::next(audio, chosenId, false);   // the id to send
//     key title: VlcTracks::label(track)                           // "English"
//
// VLC 3's status does not say which track is chosen: the caller keeps what it chose.
namespace VlcTracks
{
// The id that turns a kind of track off (subtitles, say).
constexpr int kOff = -1;
// The most tracks kept of one status: a broadcast stream may list hundreds.
constexpr std::size_t kMaxTracks = 64;

// The tracks in the "category" object of a status's information, ordered by id, the kMaxTracks
// lowest ids of more; texts cut as titles are. Categories other than "Stream N" are not tracks.
std::vector<VlcTrack> fromCategories(const nlohmann::json& inCategories);
// Those of one kind, in order.
std::vector<VlcTrack> ofType(const std::vector<VlcTrack>& inTracks, VlcTrackType inType);
// The id after inCurrentId among inTracks, round to the first again; with inWithOff, "off"
// (kOff) comes after the last and before the first. An id that is none of them counts as
// being before the first. kOff when there are no tracks.
int next(const std::vector<VlcTrack>& inTracks, int inCurrentId, bool inWithOff);
// The step of inSteps (negative: backwards) from inCurrentId, as next takes them.
int step(const std::vector<VlcTrack>& inTracks, int inCurrentId, bool inWithOff, int inSteps);
// What names a track on a key: its language, else its description, else its codec by its
// short name ("FLAC" for VLC's "FLAC (Free Lossless Audio Codec) (flac)").
std::string label(const VlcTrack& inTrack);
// The track with that id, or nullptr.
const VlcTrack* find(const std::vector<VlcTrack>& inTracks, int inId);
}
