#include "player/VlcStatus.h"

#include "host/EPLJSONUtils.h"

VlcStatus::VlcStatus(const nlohmann::json& inPayload)
{
	readJsonPayload(inPayload);
}

void VlcStatus::readJsonPayload(const nlohmann::json& inPayload)
{
	const std::string state = EPLJSONUtils::GetStringByName(inPayload, "state", "");
	if (state == "playing")
		mPlayState = Playing;
	else if (state == "paused")
		mPlayState = Paused;
	else if (state == "stopped")
		mPlayState = Stopped;
	// Any other text leaves the play state as it was.

	mVolume = EPLJSONUtils::GetIntByName(inPayload, "volume", 0);

	// Read in place: the media's information can be large, and copying each level of it
	// would cost more than the reading.
	const nlohmann::json& meta = EPLJSONUtils::GetMemberByName(
	    EPLJSONUtils::GetMemberByName(EPLJSONUtils::GetMemberByName(inPayload, "information"), "category"), "meta");

	mAlbumArtist = EPLJSONUtils::GetStringByName(meta, "artist", "");
	mAlbumTitle = EPLJSONUtils::GetStringByName(meta, "album", "");
	mArtworkUrl = EPLJSONUtils::GetStringByName(meta, "artwork_url", "");
	mSongTitle = EPLJSONUtils::GetStringByName(meta, "title", "");
}
