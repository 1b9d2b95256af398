#pragma once

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "player/VlcTracks.h"
#include "plugin/controls/PlayerView.h"

class VlcConnectionManager;

// The audio and subtitle tracks chosen for the item that plays, which the track keys and the
// track dial share. VLC 3's status does not name them: the view keeps what the controls chose
// (PlayerView::State's audioTrack and subtitleTrack), and until then VLC's own choice, its
// first audio track and no subtitles.
//
//     const std::vector<VlcTrack> audio = ChosenTracks::of(state, VlcTrackType::Audio);
//     const int id = ChosenTracks::chosen(state, VlcTrackType::Audio);    // the first, until a choice
//     ChosenTracks::choose(state, VlcTrackType::Subtitle, VlcTracks::kOff);
//     request = ChosenTracks::request(VlcTrackType::Subtitle, VlcTracks::kOff);  // subtitle_track&val=-1
//     title = ChosenTracks::label(audio, id);                              // "English", "Off"
class ChosenTracks
{
public:
	using Request = std::function<bool(const VlcConnectionManager&, nlohmann::json&)>;

	// The item's tracks of that kind, in VLC's order.
	static std::vector<VlcTrack> of(const PlayerView::State& inState, VlcTrackType inType);
	// The id of the track of that kind chosen now (VlcTracks::kOff: none).
	static int chosen(const PlayerView::State& inState, VlcTrackType inType);
	static void choose(PlayerView::State& ioState, VlcTrackType inType, int inId);
	// Subtitles can be turned off: "off" is one of their choices, after the last track.
	static bool canBeOff(VlcTrackType inType);
	// The request that chooses the track of that id: audio_track, or subtitle_track.
	static Request request(VlcTrackType inType, int inId);
	// What names a choice on a key or a strip: the track's name (VlcTracks::label), "Off" in
	// the application's language, or empty text for a track that VLC no longer lists.
	static std::string label(const std::vector<VlcTrack>& inTracks, int inId);
};
