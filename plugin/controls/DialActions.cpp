/*
 * Turns a dial's turns and presses into requests to VLC, and the player's state into the JSON of
 * the dial's strip. Volume, seek, delay and preamp turns return a request at once. Playlist,
 * track, chapter and preset turns only move a highlight in the shared PlayerView state and return
 * nullptr; a later press, or for tracks a pause, takes the highlight and makes the request.
 * Requests capture plain values, so they can run later without the view. The strip functions only
 * read the state, and the offline ones need no state at all.
 */
#include "plugin/controls/DialActions.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "host/ESDLocalizer.h"
#include "player/VlcConnectionManager.h"
#include "player/VlcPlaylist.h"
#include "player/VlcStatus.h"
#include "plugin/controls/Chapters.h"
#include "plugin/controls/ChosenTracks.h"
#include "plugin/controls/DelayText.h"
#include "plugin/controls/ControlSettings.h"
#include "plugin/controls/Controls.h"
#include "plugin/controls/Equalizer.h"
#include "plugin/controls/MuteState.h"
#include "plugin/controls/TimeText.h"
#include "plugin/controls/TitleText.h"

using nlohmann::json;

namespace
{
// The seek strip's text sizes, in pixels: the value's place is 108 pixels wide, room for
// "9:59 / 9:59" at the larger size but not for "59:59 / 59:59".
const std::size_t kShortTimeText = 11;
const int kTimeFontSize = 16;
const int kLongTimeFontSize = 11;
}

// The change is worked out now, from the last reported volume, and the returned request carries
// only its result. A step that would leave the range becomes an absolute volume; any other stays a
// relative step.
DialActions::Request DialActions::volumeTurn(int inAmount, PlayerView& inView, const DialSettings&)
{
	const int volume = inView.read([](const PlayerView::State& inState) { return inState.status.volume(); });
	const DialActions::VolumeChange change = DialActions::volumeChange(inAmount, volume);
	return [change](const VlcConnectionManager& vlc, json& response) {
		if (change.absolute)
			return vlc.sendVolume(change.value, response);
		// The step counts from the volume VLC last reported; one that changed elsewhere since
		// may carry VLC past its top, and is brought back to it.
		return vlc.sendVolumeStep(change.value, response) &&
		       (VlcStatus(response).volume() <= DialActions::kMaxVolume ||
		        vlc.sendVolume(DialActions::kMaxVolume, response));
	};
}

// The clock's time at this moment tells whether a turn back would pass the start. Only then is the
// target absolute; otherwise VLC gets the relative step and applies it to its own position.
DialActions::Request DialActions::seekTurn(int inAmount, PlayerView& inView, const DialSettings&)
{
	const PlayerView::TimePoint now = inView.now();
	const double time = inView.read([now](const PlayerView::State& inState) { return inState.clock.timeAt(now); });
	const DialActions::Change change = DialActions::seekChange(inAmount, time);
	return [change](const VlcConnectionManager& vlc, json& response) {
		return change.absolute ? vlc.sendSeekTo(change.value, response) : vlc.sendSeek(change.value, response);
	};
}

// Through the view's mute memory, which the mute keys share.
DialActions::Ask DialActions::mute(PlayerView& ioView, const DialSettings&)
{
	// toggleMute changes the view's memory when the dial is pressed, before the request runs; the
	// volume it returns is the one to send.
	const std::optional<int> volume = ioView.toggleMute();
	// Without a volume to remember, an unmute would go to full volume: it asks first.
	if (!volume)
		return {"mute", &VlcConnectionManager::getStatus};
	return {"mute", [volume = *volume](const VlcConnectionManager& vlc, json& response) {
		        return vlc.sendVolume(volume, response);
	        }};
}

// VLC's pause command toggles: it pauses a playing VLC and resumes a paused one.
DialActions::Ask DialActions::playPause(PlayerView&, const DialSettings&)
{
	return {"play/pause", &VlcConnectionManager::sendPause};
}

json DialActions::volumeStripOf(const PlayerView::State& inState, const DialSettings&, PlayerView::TimePoint)
{
	return DialActions::volumeStrip(inState.status.volume());
}

// The position comes from the clock at inNow, not from the status, so the strip can be drawn for a
// given moment without a new answer from VLC.
json DialActions::seekStripOf(const PlayerView::State& inState, const DialSettings&, PlayerView::TimePoint inNow)
{
	return DialActions::seekStrip(inState.clock.timeAt(inNow), inState.clock.length());
}

// A key's action gives nullptr just as an unknown one does, so a caller can't get the empty turns
// of a key. The pointer leads into the table of controls and is not the caller's to free.
const DialActions::Row* DialActions::row(const std::string& inAction)
{
	const Control* control = Controls::find(inAction);
	return control != nullptr && control->dial ? &control->turns : nullptr;
}

int DialActions::stepSetting(const json& inSettings, const char* inName, int inDefault, int inMax)
{
	return ControlSettings::wholeNumber(inSettings, inName, inDefault, inMax);
}

// Percent becomes VLC's units by way of kFullVolume: were that 256, 5 % would be 12.8, rounded to
// 13. The sum is made in long long so that a large turn can't overflow before it is compared with
// the limits.
DialActions::VolumeChange DialActions::volumeChange(int inPercent, int inLastVolume)
{
	const long long step = std::llround(static_cast<double>(inPercent) * MuteState::kFullVolume / 100);
	const long long target = static_cast<long long>(inLastVolume) + step;
	if (target > kMaxVolume)
		return {true, kMaxVolume};
	if (target < 0)
		return {true, 0};
	// Within the range the relative step is kept. The cast fits, as the target lies between 0 and
	// kMaxVolume.
	return {false, static_cast<int>(step)};
}

// At 3 s a turn of -10 gives -7, so it becomes a seek to 0; at 30 s it stays a step of -10. A time
// that is not finite can't be compared, so the step goes out as it is. The end of the item is not
// checked here.
DialActions::Change DialActions::seekChange(int inSeconds, double inTime)
{
	if (std::isfinite(inTime) && inTime + inSeconds < 0)
		return {true, 0};
	return {false, inSeconds};
}

json DialActions::volumeStrip(int inVlcVolume)
{
	// A negative volume counts as 0. The bar stops at kMaxVolume, while the text shows the
	// percentage of the volume as reported, even above that.
	const int volume = inVlcVolume < 0 ? 0 : inVlcVolume;
	const int filled = static_cast<int>(std::lround(100.0 * std::min(volume, kMaxVolume) / kMaxVolume));
	return {{"title", ESDLocalizer::GetLocalizedString("Volume")},
	        {"value", std::to_string(MuteState::percent(volume)) + " %"},
	        {"indicator", {{"value", filled}}}};
}

json DialActions::seekStrip(double inTime, double inLength)
{
	// The bar follows the whole seconds the text shows, so that both move together.
	int filled = 0;
	// At 59.9 s of 200 s the time is floored to 59, which is 29.5 % and fills 29. A time past the
	// length is held to it and fills 100. An unknown length of 0 leaves the bar empty and keeps
	// the division from running.
	if (inLength > 0 && std::isfinite(inTime) && inTime > 0)
		filled = static_cast<int>(std::floor(100.0 * std::min(std::floor(inTime), inLength) / inLength));
	// "m:ss / m:ss" fits the value's place at a smaller size than the layout's own; times
	// of an hour or more need smaller digits still.
	const std::string text = TimeText::format(inTime) + " / " + TimeText::forMode(TimeMode::Total, inTime, inLength);
	// The choice goes by the number of characters: "9:59 / 9:59" has 11 and gets the larger size,
	// while "9:59 / 10:00" has 12 and already gets the smaller one.
	const int fontSize = text.size() <= kShortTimeText ? kTimeFontSize : kLongTimeFontSize;
	return {{"title", ESDLocalizer::GetLocalizedString("Position")},
	        {"value", {{"value", text}, {"font", {{"size", fontSize}}}}},
	        {"indicator", {{"value", filled}}}};
}

json DialActions::offlineVolumeStrip(const DialSettings&)
{
	return {{"title", ESDLocalizer::GetLocalizedString("Volume")}, {"value", ""}, {"indicator", {{"value", 0}}}};
}

// The value keeps the object form with a font, as in seekStrip, and goes back to the larger size,
// whatever the last time text needed.
json DialActions::offlineSeekStrip(const DialSettings&)
{
	return {{"title", ESDLocalizer::GetLocalizedString("Position")},
	        {"value", {{"value", ""}, {"font", {{"size", kTimeFontSize}}}}},
	        {"indicator", {{"value", 0}}}};
}

namespace
{
// The strip of one of a list's entries: its name, "3 / 12" and the bar; "– / 12" and an empty
// bar for none of them, no value for an empty list.
json listStrip(const std::string& inTitle, std::size_t inPosition, std::size_t inCount)
{
	// Returning here also keeps the division below from meeting a count of 0. Otherwise 3 of 12
	// fills 25, and position 0 gives a bar of 0.
	if (inCount == 0)
		return {{"title", inTitle}, {"value", ""}, {"indicator", {{"value", 0}}}};
	const std::string position = inPosition == 0 ? "\u2013" : std::to_string(inPosition);
	return {{"title", inTitle},
	        {"value", position + " / " + std::to_string(inCount)},
	        {"indicator", {{"value", static_cast<int>(100 * inPosition / inCount)}}}};
}

// The highlight is a position counted from 1, with 0 for none. It lapses by comparison alone:
// nothing has to clear it once kBrowseTime is over.
bool browsing(const PlayerView::State& inState, PlayerView::TimePoint inNow)
{
	return inState.browsed > 0 && inNow - inState.browsedAt < DialActions::kBrowseTime;
}

// The position the strip shows: the highlight while it moves, else the item pressed until VLC
// plays it, else the item that plays (0: none).
std::size_t shownPosition(const PlayerView::State& inState, PlayerView::TimePoint inNow)
{
	if (browsing(inState, inNow))
		return static_cast<std::size_t>(inState.browsed);
	if (!inState.playlist)
		return 0;
	// The pressed item stands in for the playing one for at most kPlayedHold, so the strip doesn't
	// jump back to the old item while VLC's status still names it. If the playlist no longer holds
	// the pressed id, its position is 0 and the playing item is used.
	const bool pressed = inState.played >= 0 && inNow - inState.playedAt < DialActions::kPlayedHold;
	const std::size_t played = pressed ? inState.playlist->positionOf(inState.played) : 0;
	return played != 0 ? played : inState.playlist->positionOf(inState.status.currentPlaylistId());
}
}

// Only the highlight moves, so no request is returned. Each turn starts the browse time anew, and
// the next one goes on from the highlight because shownPosition puts it first.
DialActions::Request DialActions::browsePlaylist(int inAmount, PlayerView& ioView, const DialSettings&)
{
	const PlayerView::TimePoint now = ioView.now();
	ioView.change([&](PlayerView::State& ioState) {
		if (!ioState.playlist || ioState.playlist->empty())
			return;
		const long long count = static_cast<long long>(ioState.playlist->size());
		// From before the first item when none plays: a turn forwards shows the first.
		const long long from = static_cast<long long>(shownPosition(ioState, now));
		// With none playing, a turn back starts from the first item, so that -1 wraps to the last;
		// from 0 it would land on the last but one.
		const long long start = from == 0 && inAmount < 0 ? 1 : from;
		// Positions count from 1, so the sum is made from 0 and shifted back. Of 12 items, 12 and
		// +1 gives 1, while 1 and -1 gives 12. Adding count before the second remainder is needed
		// because C++ keeps the sign of a negative one.
		ioState.browsed = static_cast<int>((((start - 1 + inAmount) % count) + count) % count + 1);
		ioState.browsedAt = now;
	});
	return nullptr;
}

// The item is looked up by its id in the playlist as VLC has it when the press is sent: an id
// that names no item would make VLC stop.
DialActions::Ask DialActions::playBrowsed(PlayerView& ioView, const DialSettings&)
{
	const PlayerView::TimePoint now = ioView.now();
	// The highlight is turned into an id and cleared in one change, so a second press doesn't play
	// it again. The item is noted as played before VLC answers, which lets the strip show it at
	// once.
	const int id = ioView.change([now](PlayerView::State& ioState) {
		const VlcPlaylistItem* item =
		    browsing(ioState, now) && ioState.playlist ? ioState.playlist->atPosition(ioState.browsed) : nullptr;
		ioState.browsed = 0;
		if (item != nullptr)
		{
			ioState.played = item->id;
			ioState.playedAt = now;
		}
		return item != nullptr ? item->id : -1;
	});
	return {"playlist dial", [id](const VlcConnectionManager& vlc, json& response) {
		        VlcPlaylist playlist;
		        VlcConnectionManager::Failure failure;
		        // The order matters: a press without a highlight has id -1 and skips reading the
		        // playlist. A failed read or an item that is gone ends in a plain status request
		        // instead of a play command.
		        if (id >= 0 && vlc.readPlaylist(playlist, failure) && playlist.withId(id) != nullptr)
			        return vlc.sendPlayItem(id, response);
		        return vlc.getStatusFields(response);
	        }};
}

json DialActions::playlistStripOf(const PlayerView::State& inState, const DialSettings&, PlayerView::TimePoint inNow)
{
	const std::size_t position = shownPosition(inState, inNow);
	const std::size_t count = inState.playlist ? inState.playlist->size() : 0;
	const VlcPlaylistItem* item = inState.playlist ? inState.playlist->atPosition(static_cast<long long>(position)) : nullptr;
	// No item covers a missing playlist, none playing, and a highlight beyond the end of a
	// playlist that has shrunk. The strip then shows the general name and the count alone.
	if (item == nullptr)
		return listStrip(ESDLocalizer::GetLocalizedString("Playlist"), 0, count);
	return listStrip(TitleText::fit(item->name, kStripNameWidth), position, count);
}

json DialActions::offlinePlaylistStrip(const DialSettings&)
{
	return listStrip(ESDLocalizer::GetLocalizedString("Playlist"), 0, 0);
}

// ---------------------------------------------------------------------------------------
// The track dial.

namespace
{
using TrackHighlight = PlayerView::State::TrackHighlight;

// Audio and subtitles each have their own highlight, so dials of different types don't disturb
// each other, while two of the same type share one.
TrackHighlight& highlightOf(PlayerView::State& ioState, VlcTrackType inType)
{
	return inType == VlcTrackType::Subtitle ? ioState.subtitleHighlight : ioState.audioHighlight;
}

const TrackHighlight& highlightOf(const PlayerView::State& inState, VlcTrackType inType)
{
	return inType == VlcTrackType::Subtitle ? inState.subtitleHighlight : inState.audioHighlight;
}

// The highlighted track becomes the chosen one; its id, or nothing without a highlight.
std::optional<int> takeHighlight(PlayerView::State& ioState, VlcTrackType inType)
{
	TrackHighlight& highlight = highlightOf(ioState, inType);
	if (!highlight.moved)
		return std::nullopt;
	// Clearing the flag makes the highlight good for one request: whichever comes first, the press
	// or the pause, takes it and the other finds nothing. Noting the choice in the same change
	// keeps the strip on that track when the highlight is gone.
	highlight.moved = false;
	ChosenTracks::choose(ioState, inType, highlight.id);
	return highlight.id;
}

// What the strip says the dial moves through: "Audio" or "Subtitles", in the application's language.
std::string kindOf(const DialSettings& inDial)
{
	return ESDLocalizer::GetLocalizedString(inDial.tracks == VlcTrackType::Subtitle ? "trackDial.subtitles"
	                                                                                : "trackDial.audio");
}
}

DialActions::Request DialActions::browseTracks(int inAmount, PlayerView& ioView, const DialSettings& inDial)
{
	const PlayerView::TimePoint now = ioView.now();
	ioView.change([&](PlayerView::State& ioState) {
		const std::vector<VlcTrack> tracks = ChosenTracks::of(ioState, inDial.tracks);
		if (tracks.empty())
			return;
		TrackHighlight& highlight = highlightOf(ioState, inDial.tracks);
		// The first turn starts from the chosen track, later ones from the highlight. Unlike the
		// playlist's highlight, this one has no time limit here; it stays until takeHighlight
		// takes it.
		const int from = highlight.moved ? highlight.id : ChosenTracks::chosen(ioState, inDial.tracks);
		highlight.id = VlcTracks::step(tracks, from, ChosenTracks::canBeOff(inDial.tracks), inAmount);
		highlight.moved = true;
		highlight.movedAt = now;
	});
	return nullptr;
}

DialActions::Ask DialActions::chooseBrowsed(PlayerView& ioView, const DialSettings& inDial)
{
	const std::optional<int> id =
	    ioView.change([&](PlayerView::State& ioState) { return takeHighlight(ioState, inDial.tracks); });
	// With no highlight left, for instance because the pause has already chosen the track, the
	// press only asks for the status.
	if (!id)
		return {"track dial", &VlcConnectionManager::getStatusFields};
	return {"track dial", ChosenTracks::request(inDial.tracks, *id)};
}

DialActions::Request DialActions::chooseAfterPause(PlayerView& ioView, const DialSettings& inDial,
                                                   PlayerView::TimePoint inNow)
{
	const std::optional<int> id = ioView.change([&](PlayerView::State& ioState) -> std::optional<int> {
		// Each turn renews movedAt, so a run of turns leads to one request, for the track it ended
		// on. The time is checked inside the change, together with the taking, so a turn can't
		// slip in between.
		if (inNow - highlightOf(ioState, inDial.tracks).movedAt < kTrackPause)
			return std::nullopt;
		return takeHighlight(ioState, inDial.tracks);
	});
	return id ? ChosenTracks::request(inDial.tracks, *id) : nullptr;
}

json DialActions::trackStripOf(const PlayerView::State& inState, const DialSettings& inDial, PlayerView::TimePoint)
{
	const std::vector<VlcTrack> tracks = ChosenTracks::of(inState, inDial.tracks);
	const TrackHighlight& highlight = highlightOf(inState, inDial.tracks);
	const int id = highlight.moved ? highlight.id : ChosenTracks::chosen(inState, inDial.tracks);
	const VlcTrack* track = VlcTracks::find(tracks, id);
	// The pointer from find must lead into this very vector, as its distance from the first
	// element gives the position, plus 1. A track that isn't in the list, such as "off", gives 0
	// and so the dash.
	const std::size_t position = track != nullptr ? static_cast<std::size_t>(track - tracks.data()) + 1 : 0;
	const std::string label = tracks.empty() ? std::string() : ChosenTracks::label(tracks, id);
	return listStrip(label.empty() ? kindOf(inDial) : TitleText::fit(label, kStripNameWidth), position, tracks.size());
}

json DialActions::offlineTrackStrip(const DialSettings& inDial)
{
	return listStrip(kindOf(inDial), 0, 0);
}

// ---------------------------------------------------------------------------------------
// The delay dial.

namespace
{
using DelaySend = bool (VlcConnectionManager::*)(double, json&) const;

DelaySend delaySend(const DialSettings& inDial)
{
	return inDial.audioDelay ? &VlcConnectionManager::sendAudioDelay : &VlcConnectionManager::sendSubtitleDelay;
}

// Sends the delay itself, not a step, through the member function for the dial's kind. The
// function pointer and the seconds are captured by value, so the request doesn't depend on the
// settings' lifetime.
DialActions::Request setDelay(const DialSettings& inDial, long long inMilliseconds)
{
	const double seconds = DelayText::seconds(inMilliseconds);
	return [send = delaySend(inDial), seconds](const VlcConnectionManager& vlc, json& response) {
		return (vlc.*send)(seconds, response);
	};
}

std::string delayTitle(bool inAudio)
{
	return ESDLocalizer::GetLocalizedString(inAudio ? "delayDial.audio" : "delayDial.subtitles");
}
}

DialActions::Request DialActions::delayTurn(int inAmount, PlayerView& ioView, const DialSettings& inDial)
{
	const double delay = ioView.read([&](const PlayerView::State& inState) {
		return inDial.audioDelay ? inState.status.audioDelay() : inState.status.subtitleDelay();
	});
	// The amount is in milliseconds. Adding in whole milliseconds keeps fractions of a second from
	// drifting: a reported 0.3 s is 300, and a turn of 50 sends 350, which is 0.35 s.
	return setDelay(inDial, DelayText::milliseconds(delay) + inAmount);
}

DialActions::Ask DialActions::resetDelay(PlayerView&, const DialSettings& inDial)
{
	return {"delay dial", setDelay(inDial, 0)};
}

json DialActions::delayStrip(bool inAudio, double inSeconds)
{
	// No delay is the middle of the bar, 50; kDelayBarSeconds or more fills it and the same below
	// zero empties it. Half of that below zero gives 25. NaN passes through clamp unchanged, so it
	// is caught before rounding and shown as the middle.
	const double share = std::clamp(inSeconds / kDelayBarSeconds, -1.0, 1.0);
	const int filled = std::isfinite(share) ? static_cast<int>(std::lround(50 + 50 * share)) : 50;
	return {{"title", delayTitle(inAudio)}, {"value", DelayText::format(inSeconds)}, {"indicator", {{"value", filled}}}};
}

json DialActions::delayStripOf(const PlayerView::State& inState, const DialSettings& inDial, PlayerView::TimePoint)
{
	return delayStrip(inDial.audioDelay, inDial.audioDelay ? inState.status.audioDelay() : inState.status.subtitleDelay());
}

json DialActions::offlineDelayStrip(const DialSettings& inDial)
{
	return {{"title", delayTitle(inDial.audioDelay)}, {"value", ""}, {"indicator", {{"value", 0}}}};
}

// ---------------------------------------------------------------------------------------
// The chapter dial.

namespace
{
using PlaceHighlight = PlayerView::State::PlaceHighlight;

PlaceHighlight& placeHighlightOf(PlayerView::State& ioState, const DialSettings& inDial)
{
	return inDial.titles ? ioState.titleHighlight : ioState.chapterHighlight;
}

const PlaceHighlight& placeHighlightOf(const PlayerView::State& inState, const DialSettings& inDial)
{
	return inDial.titles ? inState.titleHighlight : inState.chapterHighlight;
}

// A flag marks the highlight, since place 0 is the first chapter and can't stand for none.
bool placeBrowsing(const PlaceHighlight& inHighlight, PlayerView::TimePoint inNow)
{
	return inHighlight.moved && inNow - inHighlight.movedAt < DialActions::kBrowseTime;
}
}

DialActions::Request DialActions::browseChapters(int inAmount, PlayerView& ioView, const DialSettings& inDial)
{
	const PlayerView::TimePoint now = ioView.now();
	ioView.change([&](PlayerView::State& ioState) {
		// Without places the change ends here; the clamp below would otherwise get an upper bound
		// of -1 under its lower bound of 0, which is undefined.
		const Chapters::Place place = Chapters::of(ioState.status, inDial.titles);
		if (place.count == 0)
			return;
		PlaceHighlight& highlight = placeHighlightOf(ioState, inDial);
		const long long from = placeBrowsing(highlight, now) ? highlight.place : place.current;
		// Chapters stop at the ends instead of wrapping round: of 10, place 8 and +3 gives 9, the
		// last.
		highlight.place = static_cast<int>(std::clamp<long long>(from + inAmount, 0, place.count - 1));
		highlight.moved = true;
		highlight.movedAt = now;
	});
	return nullptr;
}

DialActions::Ask DialActions::playBrowsedChapter(PlayerView& ioView, const DialSettings& inDial)
{
	const PlayerView::TimePoint now = ioView.now();
	const std::optional<int> place = ioView.change([&](PlayerView::State& ioState) -> std::optional<int> {
		PlaceHighlight& highlight = placeHighlightOf(ioState, inDial);
		// Whether the highlight still holds is read before the flag is cleared. The flag goes in
		// either case, so a lapsed highlight is dropped too.
		const bool browsed = placeBrowsing(highlight, now);
		highlight.moved = false;
		// The count is taken again at the press, as the item may have changed since the turn: a
		// highlight at place 7 is refused when there are now 5 chapters.
		if (!browsed || highlight.place >= Chapters::of(ioState.status, inDial.titles).count)
			return std::nullopt;
		return highlight.place;
	});
	if (!place)
		return {"chapter dial", &VlcConnectionManager::getStatusFields};
	return {"chapter dial", Chapters::request(inDial.titles, *place)};
}

json DialActions::chapterStripOf(const PlayerView::State& inState, const DialSettings& inDial, PlayerView::TimePoint inNow)
{
	const Chapters::Place place = Chapters::of(inState.status, inDial.titles);
	const PlaceHighlight& highlight = placeHighlightOf(inState, inDial);
	// A highlight beyond the present count is passed over for the current place. Places count from
	// 0 and listStrip from 1, hence the 1 added below.
	const int shown = placeBrowsing(highlight, inNow) && highlight.place < place.count ? highlight.place : place.current;
	return listStrip(Chapters::kind(inDial.titles), place.count == 0 ? 0 : static_cast<std::size_t>(shown) + 1,
	                 static_cast<std::size_t>(place.count));
}

json DialActions::offlineChapterStrip(const DialSettings& inDial)
{
	return listStrip(Chapters::kind(inDial.titles), 0, 0);
}

// ---------------------------------------------------------------------------------------
// The equalizer dial.

namespace
{
// Preset ids start at 0, so -1 means no highlight here, unlike the playlist's 0.
bool browsingPresets(const PlayerView::State& inState, PlayerView::TimePoint inNow)
{
	return inState.presetBrowsed >= 0 && inNow - inState.presetBrowsedAt < DialActions::kBrowseTime;
}

bool showsPreamp(const PlayerView::State& inState, const DialSettings& inDial, PlayerView::TimePoint inNow)
{
	// An empty time point means the preamp has not been turned. It is tested by itself, because a
	// clock that still reads close to its epoch would make it look recent.
	return inDial.turnsPreamp ||
	       (inState.preampTurnedAt != PlayerView::TimePoint{} && inNow - inState.preampTurnedAt < DialActions::kBrowseTime);
}

json presetStrip(const std::string& inTitle, const std::string& inValue, int inBar)
{
	return {{"title", inTitle}, {"value", inValue}, {"indicator", {{"value", inBar}}}};
}

json presetStrip(int inPresetId)
{
	return listStrip(TitleText::fit(Equalizer::presetLabel(inPresetId), DialActions::kStripNameWidth),
	                 static_cast<std::size_t>(inPresetId) + 1, VlcEqualizer::kPresetCount);
}
}

DialActions::Request DialActions::equalizerTurn(int inAmount, PlayerView& ioView, const DialSettings& inDial)
{
	if (inDial.turnsPreamp)
		return preampTurn(inAmount, ioView, inDial);
	const PlayerView::TimePoint now = ioView.now();
	ioView.change([&](PlayerView::State& ioState) {
		const int count = VlcEqualizer::kPresetCount;
		int from = browsingPresets(ioState, now) ? ioState.presetBrowsed : ioState.status.equalizer().presetSet();
		// From before the first preset when none is set: a turn forwards shows the first.
		if (from < 0)
			from = inAmount < 0 ? 0 : -1;
		ioState.presetBrowsed = static_cast<int>(((static_cast<long long>(from) + inAmount) % count + count) % count);
		ioState.presetBrowsedAt = now;
		// Forgetting the preamp's turn brings the strip to the presets at once, as
		// equalizerStripOf looks at the preamp first. preampTurn drops the preset highlight in the
		// same way.
		ioState.preampTurnedAt = {};
	});
	return nullptr;
}

// The preamp counts from the one VLC last reported, in whole dB.
DialActions::Request DialActions::preampTurn(int inAmount, PlayerView& ioView, const DialSettings&)
{
	const PlayerView::TimePoint now = ioView.now();
	const double preamp = ioView.change([now](PlayerView::State& ioState) {
		ioState.preampTurnedAt = now;
		ioState.presetBrowsed = -1;
		return ioState.status.equalizer().preamp();
	});
	return Equalizer::preamp(Equalizer::preampAfter(preamp, inAmount));
}

DialActions::Ask DialActions::setBrowsedPreset(PlayerView& ioView, const DialSettings&)
{
	const PlayerView::TimePoint now = ioView.now();
	int preset = -1;
	const bool on = ioView.change([&](PlayerView::State& ioState) {
		if (browsingPresets(ioState, now))
			preset = ioState.presetBrowsed;
		// The highlight is cleared even when it has lapsed. Whether the equalizer is on is read in
		// the same change and goes to setPreset with the preset.
		ioState.presetBrowsed = -1;
		return ioState.status.equalizer().on();
	});
	if (preset < 0)
		return {"equalizer dial", &VlcConnectionManager::getStatusFields};
	return {"equalizer dial", Equalizer::setPreset(preset, on)};
}

DialActions::Ask DialActions::toggleEqualizer(PlayerView& ioView, const DialSettings&)
{
	// The new setting is fixed at the press from the last reported one, so the request asks for a
	// definite on or off.
	const bool on = ioView.read([](const PlayerView::State& inState) { return inState.status.equalizer().on(); });
	return {"equalizer dial", Equalizer::turn(!on)};
}

json DialActions::equalizerStripOf(const PlayerView::State& inState, const DialSettings& inDial,
                                   PlayerView::TimePoint inNow)
{
	const VlcEqualizer& equalizer = inState.status.equalizer();
	// The order decides what is seen: the preamp, then a highlighted preset, even while the
	// equalizer is off, then off, custom, and last the preset that is set.
	if (showsPreamp(inState, inDial, inNow))
	{
		// While it is off the bar stands where 0 dB would be. The lowest preamp gives 0 and the
		// highest 100; were the range -20 to 20, 0 dB would give 50.
		const double preamp = equalizer.on() ? equalizer.preamp() : 0;
		const int bar = static_cast<int>(std::lround(100 * (preamp - VlcEqualizer::kMinPreamp) /
		                                             (VlcEqualizer::kMaxPreamp - VlcEqualizer::kMinPreamp)));
		return presetStrip(Equalizer::preampText(),
		                   equalizer.on() ? Equalizer::decibels(preamp) : Equalizer::offText(),
		                   std::clamp(bar, 0, 100));
	}
	if (browsingPresets(inState, inNow))
		return presetStrip(inState.presetBrowsed);
	if (!equalizer.on())
		return presetStrip(Equalizer::name(),
		                   Equalizer::offText(), 0);
	const int set = equalizer.presetSet();
	if (set < 0)
		return listStrip(Equalizer::customText(), 0, VlcEqualizer::kPresetCount);
	return presetStrip(set);
}

json DialActions::offlineEqualizerStrip(const DialSettings&)
{
	return presetStrip(Equalizer::name(), "", 0);
}
