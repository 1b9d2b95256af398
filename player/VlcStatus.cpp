#include "player/VlcStatus.h"

#include "host/EPLJSONUtils.h"

namespace
{
// "song.ogg" gives "song", "a.b.mp3" gives "a.b"; a name that only starts with a dot
// (".ogg") or has no dot at all stays whole.
std::string withoutExtension(const std::string& inFileName)
{
	const std::size_t dot = inFileName.rfind('.');
	if (dot == std::string::npos || dot == 0)
		return inFileName;
	return inFileName.substr(0, dot);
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
	const nlohmann::json& meta = EPLJSONUtils::GetMemberByName(
	    EPLJSONUtils::GetMemberByName(EPLJSONUtils::GetMemberByName(inPayload, "information"), "category"), "meta");

	mAlbumArtist = EPLJSONUtils::GetStringByName(meta, "artist", "");
	mAlbumTitle = EPLJSONUtils::GetStringByName(meta, "album", "");
	mArtworkUrl = EPLJSONUtils::GetStringByName(meta, "artwork_url", "");
	mSongTitle = EPLJSONUtils::GetStringByName(meta, "title", "");
	mNowPlaying = EPLJSONUtils::GetStringByName(meta, "now_playing", "");
	mFileName = EPLJSONUtils::GetStringByName(meta, "filename", "");
}

std::string VlcStatus::displayTitle() const
{
	if (!mNowPlaying.empty())
		return mNowPlaying;
	if (!mSongTitle.empty())
		return mSongTitle;
	return withoutExtension(mFileName);
}
