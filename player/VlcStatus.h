#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <vector>

#include <nlohmann/json.hpp>

#include "player/VlcEqualizer.h"
#include "player/VlcTracks.h"

enum VlcPlayState : std::int32_t
{
	Unknown = 0,
	Playing = 1,
	Paused = 2,
	Stopped = 3,
};

// The player's state as one VLC status document reports it.
class VlcStatus
{
public:
	// The most characters kept of the texts a key shows (the title, the stream's now
	// playing, displayTitle): more than any key can show in its smallest font, so a long
	// title costs nothing on every poll and every title key. Cut never inside a character.
	static constexpr std::size_t kMaxSongTitleCharacters = 256;
	// The most characters kept of the short texts: the aspect ratio and VLC's version.
	static constexpr std::size_t kMaxShortText = 64;

	VlcStatus() = default;
	VlcStatus(const nlohmann::json& inPayload);

	void readJsonPayload(const nlohmann::json& inPayload);

	VlcPlayState playState() const { return mPlayState; }
	int volume() const { return mVolume; }
	std::string albumArtist() const { return mAlbumArtist; }
	std::string albumTitle() const { return mAlbumTitle; }
	std::string artworkUrl() const { return mArtworkUrl; }
	std::string songTitle() const { return mSongTitle; }
	// What a stream says is playing now (for internet radio the song, while the title
	// names the station), and the name of the file played.
	std::string nowPlaying() const { return mNowPlaying; }
	std::string fileName() const { return mFileName; }

	// The text that names what is playing: the stream's now playing, else the title,
	// else the file name without its extension; empty with none of them.
	std::string displayTitle() const;

	// Where playback stands, in seconds; VLC 3 gives whole seconds, VLC 4 fractions. A live
	// stream has a length of 0 or below. Right after a seek before the start VLC may report a
	// negative time for a moment.
	double time() const { return mTime; }
	double length() const { return mLength; }
	// Position within the item, 0 to 1.
	double position() const { return mPosition; }
	// Playback rate, 1 for normal speed. VLC 3 reports it rounded (1.5015 for 1.5).
	double rate() const { return mRate; }
	bool random() const { return mRandom; }
	bool loop() const { return mLoop; }
	bool repeat() const { return mRepeat; }
	// False also when there is no video at all (VLC then reports 0).
	bool fullscreen() const { return mFullscreen; }
	// The playlist id of the current item; -1 when nothing is loaded.
	int currentPlaylistId() const { return mCurrentPlaylistId; }
	// The streams of the item that plays ("Stream N" of the information), ordered by id.
	const std::vector<VlcTrack>& tracks() const { return mTracks; }

	// The equalizer: on or off, its preamp, bands and presets ("equalizer").
	const VlcEqualizer& equalizer() const { return mEqualizer; }
	// The delays that VLC adds to the subtitles and to the sound, in seconds (negative: earlier).
	double subtitleDelay() const { return mSubtitleDelay; }
	double audioDelay() const { return mAudioDelay; }
	// The item's chapters and a disc's titles: the one that plays (from 0) and how many there
	// are (VLC lists them as an array of their numbers, at most kMaxListed counted); 0 of each
	// for an item that has none.
	int chapter() const { return mChapter; }
	int chapterCount() const { return mChapterCount; }
	int title() const { return mTitle; }
	int titleCount() const { return mTitleCount; }
	static constexpr int kMaxListed = 9999;
	// The video's aspect ratio as VLC names it ("16:9", "default"); empty without video.
	std::string aspectRatio() const { return mAspectRatio; }
	// VLC's version ("3.0.24 Vetinari") and the version of its web interface's requests (3 for
	// VLC 3); empty text and 0 when the status does not say.
	std::string version() const { return mVersion; }
	int apiVersion() const { return mApiVersion; }

	// Every field the same.
	bool operator==(const VlcStatus& inOther) const;
	bool operator!=(const VlcStatus& inOther) const { return !(*this == inOther); }

private:
	VlcPlayState mPlayState = Unknown;
	int mVolume = 0;
	std::string mAlbumArtist;
	std::string mAlbumTitle;
	std::string mArtworkUrl;
	std::string mSongTitle;
	std::string mNowPlaying;
	std::string mFileName;
	double mTime = 0;
	double mLength = 0;
	double mPosition = 0;
	double mRate = 1;
	bool mRandom = false;
	bool mLoop = false;
	bool mRepeat = false;
	bool mFullscreen = false;
	int mCurrentPlaylistId = -1;
	std::vector<VlcTrack> mTracks;

	VlcEqualizer mEqualizer;
	double mSubtitleDelay = 0;
	double mAudioDelay = 0;
	int mChapter = 0;
	int mChapterCount = 0;
	int mTitle = 0;
	int mTitleCount = 0;
	std::string mAspectRatio;
	std::string mVersion;
	int mApiVersion = 0;
};
