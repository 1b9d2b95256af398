#include "player/VlcStatus.h"

#include <cmath>

#include "common/EPLJSONUtils.h"
#include "player/TextCut.h"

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

// A whole number from 0 to inMax; anything else gives 0.
int countMember(const nlohmann::json& inJSON, const char* inName, int inMax)
{
	const double value = numberMember(inJSON, inName, 0);
	return value >= 0 && value <= inMax ? static_cast<int>(value) : 0;
}

// How many entries an array lists, at most inMax; 0 for anything else.
int listedMember(const nlohmann::json& inJSON, const char* inName, int inMax)
{
	const nlohmann::json& member = EPLJSONUtils::GetMemberByName(inJSON, inName);
	if (!member.is_array())
		return 0;
	return member.size() > static_cast<std::size_t>(inMax) ? inMax : static_cast<int>(member.size());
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
	const nlohmann::json& categories =
	    EPLJSONUtils::GetMemberByName(EPLJSONUtils::GetMemberByName(inPayload, "information"), "category");
	const nlohmann::json& meta = EPLJSONUtils::GetMemberByName(categories, "meta");
	mTracks = VlcTracks::fromCategories(categories);

	mAlbumArtist = EPLJSONUtils::GetStringByName(meta, "artist", "");
	mAlbumTitle = EPLJSONUtils::GetStringByName(meta, "album", "");
	mArtworkUrl = EPLJSONUtils::GetStringByName(meta, "artwork_url", "");
	// The texts that a key shows are cut to what it can show.
	mSongTitle = TextCut::firstCharacters(EPLJSONUtils::GetStringByName(meta, "title", ""), kMaxSongTitleCharacters);
	mNowPlaying = TextCut::firstCharacters(EPLJSONUtils::GetStringByName(meta, "now_playing", ""), kMaxSongTitleCharacters);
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

	mEqualizer = VlcEqualizer::fromStatus(EPLJSONUtils::GetMemberByName(inPayload, "equalizer"));
	// The delays, chapters, titles, aspect ratio and versions.
	mSubtitleDelay = numberMember(inPayload, "subtitledelay", 0);
	mAudioDelay = numberMember(inPayload, "audiodelay", 0);
	const nlohmann::json& information = EPLJSONUtils::GetMemberByName(inPayload, "information");
	mChapterCount = listedMember(information, "chapters", kMaxListed);
	mChapter = countMember(information, "chapter", kMaxListed);
	mTitleCount = listedMember(information, "titles", kMaxListed);
	mTitle = countMember(information, "title", kMaxListed);
	mAspectRatio = TextCut::firstCharacters(EPLJSONUtils::GetStringByName(inPayload, "aspectratio", ""), kMaxShortText);
	mVersion = TextCut::firstCharacters(EPLJSONUtils::GetStringByName(inPayload, "version", ""), kMaxShortText);
	mApiVersion = countMember(inPayload, "apiversion", 1000000);
}

bool VlcStatus::operator==(const VlcStatus& inOther) const
{
	return mPlayState == inOther.mPlayState && mVolume == inOther.mVolume && mAlbumArtist == inOther.mAlbumArtist &&
	       mAlbumTitle == inOther.mAlbumTitle && mArtworkUrl == inOther.mArtworkUrl &&
	       mSongTitle == inOther.mSongTitle && mNowPlaying == inOther.mNowPlaying && mFileName == inOther.mFileName &&
	       mTime == inOther.mTime && mLength == inOther.mLength && mPosition == inOther.mPosition &&
	       mRate == inOther.mRate && mRandom == inOther.mRandom && mLoop == inOther.mLoop &&
	       mRepeat == inOther.mRepeat && mFullscreen == inOther.mFullscreen &&
	       mCurrentPlaylistId == inOther.mCurrentPlaylistId && mTracks == inOther.mTracks &&
	       mEqualizer == inOther.mEqualizer && mSubtitleDelay == inOther.mSubtitleDelay &&
	       mAudioDelay == inOther.mAudioDelay && mChapter == inOther.mChapter &&
	       mChapterCount == inOther.mChapterCount && mTitle == inOther.mTitle &&
	       mTitleCount == inOther.mTitleCount && mAspectRatio == inOther.mAspectRatio &&
	       mVersion == inOther.mVersion && mApiVersion == inOther.mApiVersion;
}

std::string VlcStatus::displayTitle() const
{
	if (!mNowPlaying.empty())
		return mNowPlaying;
	if (!mSongTitle.empty())
		return mSongTitle;
	return TextCut::firstCharacters(withoutExtension(mFileName), kMaxSongTitleCharacters);
}
