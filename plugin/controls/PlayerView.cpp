/*
 * Keeps the one State that the controls share, with mMutex held around each use of it. A status
 * enters through show(), which moves the clock, mute memory and track choices along with it. Cover
 * art takes two steps: startArtFetch() claims the current item, and finishArtFetch() accepts an
 * image only while that claim stands.
 */
#include "plugin/controls/PlayerView.h"

#include <utility>

namespace
{
// VLC reports whole seconds, so an answer may put the clock up to a second back, and a time
// would then show one second for two. A time that is still within the answer's second stays.
void syncClock(PlayerView::State& ioState, const VlcStatus& inStatus, PlayerView::TimePoint inNow)
{
	// With the clock at 41.9 and an answer of 41, the clock goes on from 41.9; an answer of 42 or
	// 40 is taken as it is.
	const double counted = ioState.clock.timeAt(inNow);
	const bool sameItem = ioState.known && ioState.status.currentPlaylistId() == inStatus.currentPlaylistId() &&
	                      ioState.status.playState() == Playing;
	if (sameItem && inStatus.playState() == Playing && counted >= inStatus.time() && counted < inStatus.time() + 1)
		ioState.clock.sync(counted, inStatus.length(), inStatus.rate(), true, inNow);
	else
		ioState.clock.sync(inStatus, inNow);
}
}

PlayerView::PlayerView(Now inNow) : mNow(std::move(inNow))
{
}

void PlayerView::show(const VlcStatus& inStatus, TimePoint inNow)
{
	std::lock_guard<std::mutex> lock(mMutex);
	// Must come before known and status are overwritten, since syncClock compares the previous
	// status with the new one.
	syncClock(mState, inStatus, inNow);
	mState.known = true;
	mState.status = inStatus;
	mState.mute.observe(inStatus.volume());
	if (inStatus.currentPlaylistId() == mState.played)
		mState.played = -1;
	if (inStatus.currentPlaylistId() != mState.trackItem)
	{
		// Another item: VLC chooses its tracks anew.
		mState.trackItem = inStatus.currentPlaylistId();
		mState.audioTrack = kVlcsOwnChoice;
		mState.subtitleTrack = VlcTracks::kOff;
		mState.audioHighlight = {};
		mState.subtitleHighlight = {};
	}
}

void PlayerView::forgetStatus()
{
	std::lock_guard<std::mutex> lock(mMutex);
	mState.known = false;
}

std::optional<int> PlayerView::toggleMute()
{
	std::lock_guard<std::mutex> lock(mMutex);
	if (!mState.known)
		return std::nullopt;
	return mState.mute.toggle(mState.status.volume());
}

std::string PlayerView::artItemOf(const VlcStatus& inStatus)
{
	return std::to_string(inStatus.currentPlaylistId()) + " " + inStatus.artworkUrl();
}

std::optional<int> PlayerView::startArtFetch(const std::string& inItem)
{
	std::lock_guard<std::mutex> lock(mMutex);
	// The status may have moved on since the caller worked out inItem, so it is compared again
	// under the lock.
	if (!mState.known || mState.status.artworkUrl().empty() || artItemOf(mState.status) != inItem ||
	    mState.artItem == inItem || mState.artFetching == inItem)
		return std::nullopt;
	mState.artFetching = inItem;
	return mState.status.currentPlaylistId();
}

bool PlayerView::finishArtFetch(const std::string& inItem, std::string inImage)
{
	std::lock_guard<std::mutex> lock(mMutex);
	// A claim made since for another item has replaced this one, so the late image is dropped.
	if (mState.artFetching != inItem)
		return false;
	mState.artFetching.clear();
	// Recorded even when the image is empty, which keeps startArtFetch from asking for the same
	// item again.
	mState.artItem = inItem;
	mState.artImage = std::make_shared<const std::string>(std::move(inImage));
	return true;
}

PlayerView::Image PlayerView::ownPicture()
{
	static const Image kOwnPicture = std::make_shared<const std::string>();
	return kOwnPicture;
}
