#include "player/VlcStatus.h"

#include <cmath>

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

// A number of either kind (VLC 4 writes fractions where VLC 3 writes integers); anything else
// gives the fallback.
double numberMember(const nlohmann::json& inJSON, const char* inName, double inFallback)
{
	const nlohmann::json& member = EPLJSONUtils::GetMemberByName(inJSON, inName);
	if (!member.is_number())
		return inFallback;
	const double value = member.get<double>();
	return std::isfinite(value) ? value : inFallback;
}

// A boolean, or a number read as true when not zero (VLC gives 0 for "fullscreen" without video).
bool flagMember(const nlohmann::json& inJSON, const char* inName)
{
	const nlohmann::json& member = EPLJSONUtils::GetMemberByName(inJSON, inName);
	if (member.is_boolean())
		return member.get<bool>();
	return member.is_number() && member.get<double>() != 0;
}

// The first inMaxCharacters characters of UTF-8 text: cut before the lead byte of the
// first character beyond them, so never inside a character's bytes.
std::string firstCharacters(const std::string& inText, std::size_t inMaxCharacters)
{
	std::size_t characters = 0;
	for (std::size_t index = 0; index < inText.size(); ++index)
	{
		const bool continuation = (static_cast<unsigned char>(inText[index]) & 0xC0) == 0x80;
		if (!continuation && characters++ == inMaxCharacters)
			return inText.substr(0, index);
	}
	return inText;
}
}

VlcStatus::VlcStatus(const nlohmann::json& inPayload)
{
	readJsonPayload(inPayload);
}

void VlcStatus::readJsonPayload(const nlohmann::json& inPayload)
{
	// Each member read here is also one that VlcStatusReader keeps.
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
	// The texts that a key shows are cut to what it can show.
	mSongTitle = firstCharacters(EPLJSONUtils::GetStringByName(meta, "title", ""), kMaxSongTitleCharacters);
	mNowPlaying = firstCharacters(EPLJSONUtils::GetStringByName(meta, "now_playing", ""), kMaxSongTitleCharacters);
	mFileName = EPLJSONUtils::GetStringByName(meta, "filename", "");

	mTime = numberMember(inPayload, "time", 0);
	mLength = numberMember(inPayload, "length", 0);
	mPosition = numberMember(inPayload, "position", 0);
	mRate = numberMember(inPayload, "rate", 1);
	mRandom = flagMember(inPayload, "random");
	mLoop = flagMember(inPayload, "loop");
	mRepeat = flagMember(inPayload, "repeat");
	mFullscreen = flagMember(inPayload, "fullscreen");
	const double playlistId = numberMember(inPayload, "currentplid", -1);
	mCurrentPlaylistId = playlistId >= -1 && playlistId <= 2147483647.0 ? static_cast<int>(playlistId) : -1;
}

bool VlcStatus::operator==(const VlcStatus& inOther) const
{
	return mPlayState == inOther.mPlayState && mVolume == inOther.mVolume && mAlbumArtist == inOther.mAlbumArtist &&
	       mAlbumTitle == inOther.mAlbumTitle && mArtworkUrl == inOther.mArtworkUrl &&
	       mSongTitle == inOther.mSongTitle && mNowPlaying == inOther.mNowPlaying && mFileName == inOther.mFileName &&
	       mTime == inOther.mTime && mLength == inOther.mLength && mPosition == inOther.mPosition &&
	       mRate == inOther.mRate && mRandom == inOther.mRandom && mLoop == inOther.mLoop &&
	       mRepeat == inOther.mRepeat && mFullscreen == inOther.mFullscreen &&
	       mCurrentPlaylistId == inOther.mCurrentPlaylistId;
}

std::string VlcStatus::displayTitle() const
{
	if (!mNowPlaying.empty())
		return mNowPlaying;
	if (!mSongTitle.empty())
		return mSongTitle;
	return firstCharacters(withoutExtension(mFileName), kMaxSongTitleCharacters);
}
