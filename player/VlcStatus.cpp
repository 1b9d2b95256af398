#include "player/VlcStatus.h"

#include "host/EPLJSONUtils.h"

namespace
{
const nlohmann::json& objectMember(const nlohmann::json& inJSON, const char* inName)
{
	static const nlohmann::json kEmptyObject = nlohmann::json::object();
	if (!inJSON.is_object())
		return kEmptyObject;
	const auto member = inJSON.find(inName);
	return member != inJSON.end() && member->is_object() ? *member : kEmptyObject;
}
}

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
	const nlohmann::json& meta = objectMember(objectMember(objectMember(inPayload, "information"), "category"), "meta");

	mAlbumArtist = EPLJSONUtils::GetStringByName(meta, "artist", "");
	mAlbumTitle = EPLJSONUtils::GetStringByName(meta, "album", "");
	mArtworkUrl = EPLJSONUtils::GetStringByName(meta, "artwork_url", "");
	mSongTitle = EPLJSONUtils::GetStringByName(meta, "title", "");
}
