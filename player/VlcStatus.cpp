#include "VlcStatus.h"

#include "EPLJSONUtils.h"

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

	nlohmann::json information;
	nlohmann::json category;
	nlohmann::json meta;
	EPLJSONUtils::GetObjectByName(inPayload, "information", information);
	EPLJSONUtils::GetObjectByName(information, "category", category);
	EPLJSONUtils::GetObjectByName(category, "meta", meta);

	mAlbumArtist = EPLJSONUtils::GetStringByName(meta, "artist", "");
	mAlbumTitle = EPLJSONUtils::GetStringByName(meta, "album", "");
	mArtworkUrl = EPLJSONUtils::GetStringByName(meta, "artwork_url", "");
	mSongTitle = EPLJSONUtils::GetStringByName(meta, "title", "");
}
