#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "player/VlcPlaylist.h"
#include "player/VlcStatus.h"
#include "player/VlcTracks.h"
#include "plugin/controls/MuteState.h"
#include "plugin/controls/PlaybackClock.h"

// What the plugin knows of the player, fed once for each answer from VLC: the last status, the
// playback clock that counts on between answers, the mute memory and the current item's cover
// art. Every key and dial reads it; none keeps a copy of its own.
//
//     PlayerView view;                                       // or view(testClock)
//     view.show(VlcStatus(answer), view.now());              // once per answer
//     view.read([&](const PlayerView::State& s) { return s.clock.timeAt(now); });
//     if (const std::optional<int> volume = view.toggleMute()) vlc.sendVolume(*volume, result);
//
// All operations may be called from any thread; read() runs its function under the view's lock,
// which it must not leave nor take another lock in.
class PlayerView
{
public:
	using TimePoint = std::chrono::steady_clock::time_point;
	// The plugin's one clock: every control's time comes from it, so that a test can set it.
	using Now = std::function<TimePoint()>;

	explicit PlayerView(Now inNow = &std::chrono::steady_clock::now);
	TimePoint now() const { return mNow(); }
	// A key image, shared by the keys that show it: empty text stands for the manifest's picture.
	using Image = std::shared_ptr<const std::string>;

	struct State
	{
		bool known = false;  // a status has come
		VlcStatus status;
		MuteState mute;
		PlaybackClock clock;
		// The cover art: the item it belongs to, its key image, and the item whose art a
		// request is fetching.
		std::optional<std::string> artItem;
		Image artImage = ownPicture();
		std::string artFetching;
		// The playlist, once read (VLC lists it apart from the status), and what tells when
		// to read it again: an item was opened since, the current item when it was read, and
		// when that was.
		std::optional<VlcPlaylist> playlist;
		bool playlistStale = false;
		int playlistItem = -1;
		TimePoint playlistReadAt{};
		// The tracks chosen for the current item (VLC's status does not name them): until a
		// press chooses, VLC's own choice, its first audio track and no subtitles.
		int trackItem = -1;
		int audioTrack = kVlcsOwnChoice;
		int subtitleTrack = VlcTracks::kOff;
		// The playlist dials' highlight: the position (from 1) a turn moved it to, and when;
		// 0 while the dials show the item that plays.
		int browsed = 0;
		TimePoint browsedAt{};
		// The item a press of a playlist dial asked VLC to play, and when: the dials show it
		// until a status names it (or, should VLC never play it, DialActions::kPlayedHold
		// later); -1 for none.
		int played = -1;
		TimePoint playedAt{};
		// The track dials' highlights, one for the audio tracks and one for the subtitles: the
		// track a turn moved to and when, until a press or a pause of turning chooses it.
		struct TrackHighlight
		{
			bool moved = false;
			int id = VlcTracks::kOff;
			TimePoint movedAt{};
		};
		TrackHighlight audioHighlight;
		TrackHighlight subtitleHighlight;
		// The chapter dials' highlights, one for the chapters and one for a disc's titles: the
		// place (from 0) a turn moved to and when, until a press chooses it or the dials show
		// where VLC stands again (DialActions::kBrowseTime after the last turn).
		struct PlaceHighlight
		{
			bool moved = false;
			int place = 0;
			TimePoint movedAt{};
		};
		PlaceHighlight chapterHighlight;
		PlaceHighlight titleHighlight;
		// The equalizer dials' highlight: the preset a turn moved to and when (-1: none), and
		// when a turn last moved the preamp, which the strip then shows for a while.
		int presetBrowsed = -1;
		TimePoint presetBrowsedAt{};
		TimePoint preampTurnedAt{};
	};
	static constexpr int kVlcsOwnChoice = -2;

	// A status from VLC, received at inNow.
	void show(const VlcStatus& inStatus, TimePoint inNow);
	// VLC is away: what it last said no longer holds, and the controls show no value until
	// the next status (the mute memory stays).
	void forgetStatus();

	template <typename Function>
	auto read(Function inFunction) const
	{
		std::lock_guard<std::mutex> lock(mMutex);
		return inFunction(static_cast<const State&>(mState));
	}

	// As read(), with the state to change: a press that moves the mute memory, say.
	template <typename Function>
	auto change(Function inFunction)
	{
		std::lock_guard<std::mutex> lock(mMutex);
		return inFunction(mState);
	}

	// The volume that a press of a mute control sends now, remembering the volume; nothing
	// before the first status. Every mute control goes through it, so that each undoes a mute
	// of another.
	std::optional<int> toggleMute();

	// The cover art's item as the current status names it (its playlist id and art address).
	static std::string artItemOf(const VlcStatus& inStatus);
	// Marks the current item's art as being fetched and gives its playlist id, when the status
	// names art that is neither known nor being fetched; nothing otherwise.
	std::optional<int> startArtFetch(const std::string& inItem);
	// The art of inItem is made: true when it is still the one wanted (the keys show it then).
	bool finishArtFetch(const std::string& inItem, std::string inImage);

	// The manifest's picture, as an image.
	static Image ownPicture();

private:
	const Now mNow;
	mutable std::mutex mMutex;
	State mState;
};
