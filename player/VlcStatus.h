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

private:
	VlcPlayState mPlayState = Unknown;
	int mVolume = 0;
	std::string mAlbumArtist;
	std::string mAlbumTitle;
	std::string mArtworkUrl;
	std::string mSongTitle;
};
