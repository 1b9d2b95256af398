#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "player/VlcHotkeys.h"
#include "player/VlcNameResolver.h"
#include "player/VlcPlaylist.h"
#include "player/VlcStatus.h"

// The "reason" member of an error report: what went wrong, for programs to act on.
namespace VlcErrorReason
{
// Nothing accepted the connection in time.
constexpr const char* kUnreachable = "unreachable";
// The host's name did not resolve.
constexpr const char* kNameNotFound = "nameNotFound";
// The host setting is no name or address (VlcHost): nothing was sent.
constexpr const char* kInvalidHost = "invalidHost";
// The password is longer than VlcConnectionManager::kMaxPasswordBytes: nothing was sent.
constexpr const char* kPasswordTooLong = "passwordTooLong";
// Something accepted the connection but gave no HTTP answer in time.
constexpr const char* kNoHttpAnswer = "noHttpAnswer";
// HTTP 401: the password was refused.
constexpr const char* kUnauthorized = "unauthorized";
// HTTP 403 or VLC's notice page: the web interface has no password set.
constexpr const char* kPasswordNotSet = "passwordNotSet";
// Any other HTTP status than 200.
constexpr const char* kHttpStatus = "httpStatus";
// HTTP 200 with a body that is not a JSON document.
constexpr const char* kNotJson = "notJson";
// A request that the client refused to send: nothing reached VLC.
constexpr const char* kNotSent = "notSent";
}

// Synchronous client for VLC's HTTP web interface. Every request opens its own
// connection; settings may change on another thread while a request runs.
class VlcConnectionManager
{
public:
	// A failed request, typed: the error report's members. The JSON-filling operations below
	// leave the same report in their result.
	struct Failure
	{
		std::string message;     // a short text for the settings page
		std::string logMessage;  // a fuller text for the log
		std::string reason;      // one of VlcErrorReason
		// The members of an error report; empty text for those it lacks.
		static Failure fromReport(const nlohmann::json& inReport);
	};

	// The largest status document taken from VLC; a longer one is a connection error. A status
	// document is a few kilobytes, and VLC 3.0's for a heavily tagged file (a 1,000-character
	// title, 10 KB of lyrics, a description and 40 more tags, each listed twice) measured
	// 41 KB; parsing a body of this size takes some 6 MB whatever it holds.
	static constexpr std::uint64_t kMaxBodySize = 256 * 1024;

	// The longest password sent, in bytes: a request with a longer one is refused unsent
	// (VlcErrorReason::kPasswordTooLong), as is one to a host that is no name or address
	// (VlcHost, VlcErrorReason::kInvalidHost) or one whose target holds a control byte.
	static constexpr std::size_t kMaxPasswordBytes = 1024;

	// Name resolution, the connection and the whole exchange after it must fit in this time, so
	// that a name server or a VLC that stalls cannot hold a key press or a poll for long.
	static constexpr std::chrono::milliseconds kExchangeTimeLimit{3000};

	VlcConnectionManager();
	// With another time limit for each exchange than kExchangeTimeLimit (a test's short one,
	// so that it need not wait out three seconds for a VLC that never answers).
	explicit VlcConnectionManager(std::chrono::milliseconds inExchangeTimeLimit);
	virtual ~VlcConnectionManager();

	VlcConnectionManager(const VlcConnectionManager&) = delete;
	VlcConnectionManager& operator=(const VlcConnectionManager&) = delete;

	void setHost(const std::string& inHost);
	void setPort(const std::string& inPort);
	void setPassword(const std::string& inPassword);
	// The three at once, replaced as one value: a request takes host, port and password together
	// when it starts and uses them to its last byte, so it carries either all the old ones or
	// all the new ones, never one VLC's password to another VLC's address.
	void setEndpoint(const std::string& inHost, const std::string& inPort, const std::string& inPassword);

	// Applies from the next request on; a limit below a millisecond counts as one.
	void setExchangeTimeLimit(std::chrono::milliseconds inExchangeTimeLimit);

	std::string host() const;
	std::string port() const;
	bool hasPasswordSet() const;
	std::chrono::milliseconds exchangeTimeLimit() const;

	// Where a host that is not a numeric address with a numeric port is looked up: the
	// operating system by default; a harness gives its own to keep name servers out of it.
	void setNameLookup(VlcNameResolver::Lookup inLookup);

	bool getStatus(nlohmann::json& outResult) const;
	// The status as getStatus gets it, but with only the members that VlcStatus reads (see
	// VlcStatusReader): what a poll needs, read without building the whole document.
	bool getStatusFields(nlohmann::json& outResult) const;
	// The typed answers, beside the JSON-filling operations: the status as getStatusFields asks
	// for it (the same request), read straight into outStatus, or the failure. Each leaves the
	// other argument as it was.
	bool readStatus(VlcStatus& outStatus, Failure& outFailure) const;
	// Any of the requests below, typed: a command's answer is a status document too.
	bool typed(bool (VlcConnectionManager::*inRequest)(nlohmann::json&) const, VlcStatus& outStatus,
	           Failure& outFailure) const;
	bool sendPlay(nlohmann::json& outResult) const;
	bool sendPause(nlohmann::json& outResult) const;
	// Plays or pauses whatever VLC does now (pl_pause toggles); a resume does not start a
	// stopped VLC, pl_play does.
	bool sendForceResume(nlohmann::json& outResult) const;
	bool sendForcePause(nlohmann::json& outResult) const;
	// The commands that move VLC to another item (these two, sendPlayMedia and sendPlayItem) make
	// two requests: the status, then the command where VLC answers it without reading the player,
	// which VLC 3.0 has been seen to crash of just after such a command. Their result is that
	// status, read before the command; the next poll shows where VLC moved.
	bool sendNext(nlohmann::json& outResult) const;
	bool sendPrevious(nlohmann::json& outResult) const;
	bool sendVolumeUp(nlohmann::json& outResult) const;
	bool sendVolumeDown(nlohmann::json& outResult) const;
	// Sets the volume to an absolute value in VLC's units (256 is 100 %).
	bool sendVolume(int inVolume, nlohmann::json& outResult) const;
	// Changes the volume by a step in VLC's units: up when positive, else down.
	bool sendVolumeStep(int inStep, nlohmann::json& outResult) const;

	bool sendStop(nlohmann::json& outResult) const;
	// Moves the playing position by a number of seconds: forwards when positive, else backwards.
	bool sendSeek(int inSeconds, nlohmann::json& outResult) const;
	// Moves the playing position to a time in seconds from the start (below 0 counts as 0).
	bool sendSeekTo(int inSeconds, nlohmann::json& outResult) const;
	// Toggles one of the playlist's modes; "loop" and "repeat" exclude each other in VLC.
	bool sendLoop(nlohmann::json& outResult) const;
	bool sendRepeat(nlohmann::json& outResult) const;
	bool sendRandom(nlohmann::json& outResult) const;
	bool sendFullscreen(nlohmann::json& outResult) const;
	// Sets the playback rate (1 is normal speed), held to VLC's range from 1/32 to 32; a rate
	// that is not a number is sent as 1.
	bool sendRate(double inRate, nlohmann::json& outResult) const;
	// Triggers one of VLC's hotkeys; a value outside the enumeration is refused unsent.
	bool sendHotkey(VlcHotkey inHotkey, nlohmann::json& outResult) const;

	// Opens a file's path or a URL (see VlcMrl::fromMedia) and plays it at once, or adds it to
	// the end of the playlist; empty media is refused unsent.
	bool sendPlayMedia(const std::string& inMedia, nlohmann::json& outResult) const;
	bool sendEnqueueMedia(const std::string& inMedia, nlohmann::json& outResult) const;
	// Plays the playlist item with that id (VlcPlaylistItem::id); a negative id is refused unsent.
	bool sendPlayItem(int inItemId, nlohmann::json& outResult) const;
	// Chooses a stream by its id (VlcTrack::id); VlcTracks::kOff turns subtitles off.
	bool sendAudioTrack(int inTrackId, nlohmann::json& outResult) const;
	bool sendSubtitleTrack(int inTrackId, nlohmann::json& outResult) const;
	// Adds a local file, by its path or its file:// URL (VlcMrl::localPath), as a subtitle of
	// the item that plays; anything else (empty media, a remote URL) is refused unsent.
	bool sendAddSubtitle(const std::string& inMedia, nlohmann::json& outResult) const;
	// Empties VLC's playlist.
	bool sendClearPlaylist(nlohmann::json& outResult) const;

	// The equalizer: on or off; one of VLC's presets (VlcEqualizer, an id outside them is
	// refused unsent), which takes effect while the equalizer is on; the preamp in dB, held
	// to VLC's range from -20 to 20.
	bool sendEqualizer(bool inOn, nlohmann::json& outResult) const;
	bool sendPreset(int inPresetId, nlohmann::json& outResult) const;
	bool sendPreamp(double inDecibels, nlohmann::json& outResult) const;
	// Sets the subtitles' or the sound's delay to inSeconds (negative: earlier), to the
	// millisecond; a delay that is not a finite number is sent as 0, one beyond kMaxDelay as
	// kMaxDelay.
	bool sendSubtitleDelay(double inSeconds, nlohmann::json& outResult) const;
	bool sendAudioDelay(double inSeconds, nlohmann::json& outResult) const;
	static constexpr double kMaxDelay = 3600;
	// Plays the item's chapter or the disc's title of that number (from 0); a negative number
	// is refused unsent.
	bool sendChapter(int inChapter, nlohmann::json& outResult) const;
	bool sendTitle(int inTitle, nlohmann::json& outResult) const;
	// Sets the video's aspect ratio: one of VlcAspectRatios, else it is refused unsent.
	bool sendAspectRatio(const std::string& inRatio, nlohmann::json& outResult) const;

	// The playlist ("/requests/playlist.json"), read into outPlaylist, or the failure; each
	// leaves the other argument as it was. A body beyond kMaxPlaylistBodySize is a failure.
	bool readPlaylist(VlcPlaylist& outPlaylist, Failure& outFailure) const;
	// VLC 3 writes some 150 bytes an item plus its name and uri: room for 10,000 items with
	// long names, while what is kept of them is bounded by VlcPlaylist.
	static constexpr std::uint64_t kMaxPlaylistBodySize = 4 * 1024 * 1024;
	// What a playlist read takes of the plugin's MemoryBudget while it runs (the answer's text as
	// it grows, its body, the items), and what a cover's fetch takes; a read that finds less
	// left is refused unsent ("memory budget spent"), and a kept playlist holds its items' share.
	static constexpr std::uint64_t kPlaylistReadBytes = 3 * kMaxPlaylistBodySize;

	// The cover art of the current item (or of the playlist item with that id) as the raw bytes
	// of its image file, at most kArtSizeLimit of them. On success outResult is an empty object;
	// on failure outBytes is empty and outResult holds the error report (VLC answers 404, that
	// is "Received Unknown Error from Server: 404", when the item has no art in a local file).
	bool getArt(std::string& outBytes, nlohmann::json& outResult) const;
	bool getArtForItem(int inItemId, std::string& outBytes, nlohmann::json& outResult) const;
	static constexpr std::uint64_t kArtSizeLimit = 4 * 1024 * 1024;
	static constexpr std::uint64_t kArtFetchBytes = 3 * kArtSizeLimit;

	bool sendGetRequest(const std::string& inTarget, nlohmann::json& outResult) const;

private:
	// One GET exchange with a body of at most inBodyLimit bytes: true with the status code and
	// body of a whole answer, false with the connection error report in outResult. A loose
	// header may end its lines in LF alone, as VLC's answers to "/art" do.
	bool exchange(const std::string& inTarget, std::uint64_t inBodyLimit, bool inLooseHeader, unsigned& outStatus,
	              std::string& outBody, nlohmann::json& outResult) const;
	// in_play or in_enqueue with the media's MRL; in_play moves VLC to it (sendTrackChange).
	bool sendOpen(const char* inCommand, const std::string& inMedia, bool inMovesOn, nlohmann::json& outResult) const;
	// A command ending in a number from 0 (a chapter, a title); a negative one is refused
	// unsent, with inRefusal as the report's text.
	bool sendNumbered(const char* inCommand, int inNumber, const char* inRefusal, nlohmann::json& outResult) const;
	bool fetchArt(const std::string& inTarget, std::string& outBytes, nlohmann::json& outResult) const;
	// A command that moves VLC to another item (the query after "command="), sent so that VLC
	// builds no status document just after it; the result is the status read before it.
	bool sendTrackChange(const std::string& inQuery, nlohmann::json& outResult) const;

	std::string mHost;
	std::string mPort;
	std::string mPassword;
	VlcNameResolver::Lookup mLookup;
	std::chrono::milliseconds mExchangeTimeLimit;
	int mHttpVersion;
	mutable std::mutex mSettingsMutex;
};
