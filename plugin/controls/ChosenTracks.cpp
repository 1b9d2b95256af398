/*
 * Works out which audio or subtitle track counts as chosen, from the choice kept in the view's
 * state. Choosing takes two separate steps: choose records the id in the state, and request builds
 * the command for VLC. Neither does the other's part, so a caller needs both to keep display and
 * player in step.
 */
#include "plugin/controls/ChosenTracks.h"

#include "host/ESDLocalizer.h"
#include "player/VlcConnectionManager.h"

std::vector<VlcTrack> ChosenTracks::of(const PlayerView::State& inState, VlcTrackType inType)
{
	return VlcTracks::ofType(inState.status.tracks(), inType);
}

int ChosenTracks::chosen(const PlayerView::State& inState, VlcTrackType inType)
{
	if (inType == VlcTrackType::Subtitle)
		return inState.subtitleTrack;
	if (inType != VlcTrackType::Audio)
		return VlcTracks::kOff;
	// kVlcsOwnChoice means no control has chosen yet; only then does the first listed track stand
	// in.
	if (inState.audioTrack != PlayerView::kVlcsOwnChoice)
		return inState.audioTrack;
	const std::vector<VlcTrack> audio = of(inState, VlcTrackType::Audio);
	return audio.empty() ? VlcTracks::kOff : audio.front().id;
}

void ChosenTracks::choose(PlayerView::State& ioState, VlcTrackType inType, int inId)
{
	if (inType == VlcTrackType::Subtitle)
		ioState.subtitleTrack = inId;
	else if (inType == VlcTrackType::Audio)
		ioState.audioTrack = inId;
}

bool ChosenTracks::canBeOff(VlcTrackType inType)
{
	return inType == VlcTrackType::Subtitle;
}

ChosenTracks::Request ChosenTracks::request(VlcTrackType inType, int inId)
{
	// Everything but Subtitle takes the audio command, so callers pass only Audio or Subtitle.
	const auto command =
	    inType == VlcTrackType::Subtitle ? &VlcConnectionManager::sendSubtitleTrack : &VlcConnectionManager::sendAudioTrack;
	return [command, inId](const VlcConnectionManager& vlc, nlohmann::json& result) { return (vlc.*command)(inId, result); };
}

std::string ChosenTracks::label(const std::vector<VlcTrack>& inTracks, int inId)
{
	if (inId == VlcTracks::kOff)
	{
		const std::string off = ESDLocalizer::GetLocalizedString("track.off");
		return off != "track.off" ? off : "Off";
	}
	// An id kept from an earlier list may be gone, so the result is tested before use.
	const VlcTrack* track = VlcTracks::find(inTracks, inId);
	return track != nullptr ? VlcTracks::label(*track) : std::string();
}
