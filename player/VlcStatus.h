#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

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

private:
	VlcPlayState mPlayState = Unknown;
	int mVolume = 0;
	std::string mAlbumArtist;
	std::string mAlbumTitle;
	std::string mArtworkUrl;
	std::string mSongTitle;
	std::string mNowPlaying;
	std::string mFileName;
};
