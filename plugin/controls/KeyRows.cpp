#include "plugin/controls/KeyRows.h"

#include <algorithm>

#include "common/EPLJSONUtils.h"
#include "host/ESDLocalizer.h"
#include "player/VlcAspectRatios.h"
#include "player/VlcConnectionManager.h"
#include "player/VlcMrl.h"
#include "player/VlcTracks.h"
#include "plugin/controls/Chapters.h"
#include "plugin/controls/ChosenTracks.h"
#include "plugin/controls/DelayText.h"
#include "plugin/controls/Equalizer.h"
#include "plugin/controls/HotkeyTable.h"
#include "plugin/deck/KeyActions.h"
#include "plugin/controls/MuteState.h"
#include "plugin/controls/RateLadder.h"
#include "plugin/controls/TimeText.h"
#include "plugin/controls/TitleText.h"

namespace
{
using Key = KeyRows::Key;
using Player = KeyRows::Player;
using Request = KeyRows::Request;
using State = KeyRows::State;

const int kMaxVolume = 512;  // 200 %, the top of VLC's own volume slider

Request volumeStep(int inStep)
{
	return [inStep](const VlcConnectionManager& vlc, nlohmann::json& result) { return vlc.sendVolumeStep(inStep, result); };
}

Request seekBy(int inSeconds)
{
	return [inSeconds](const VlcConnectionManager& vlc, nlohmann::json& result) { return vlc.sendSeek(inSeconds, result); };
}

State known(const Player& inPlayer, bool inOn)
{
	if (!inPlayer.known)
		return std::nullopt;
	return inOn ? 1 : 0;
}
}

KeyRows::Request KeyRows::command(bool (VlcConnectionManager::*inCommand)(nlohmann::json&) const)
{
	return [inCommand](const VlcConnectionManager& vlc, nlohmann::json& result) { return (vlc.*inCommand)(result); };
}

// The play and pause keys: by default VLC's pause command, which toggles, so that either key
// both starts and pauses playback; with their setting, only the one or the other. A stopped
// VLC does not resume: it plays.
KeyRows::Request KeyRows::playOrPause(Player& inPlayer, Key& inKey, const KeyPressInput&)
{
	switch (inKey.values.pressMode)
	{
	case PressMode::Play:
		if (inPlayer.known && inPlayer.status.playState() == Stopped)
			return command(&VlcConnectionManager::sendPlay);
		return command(&VlcConnectionManager::sendForceResume);
	case PressMode::Pause:
		return command(&VlcConnectionManager::sendForcePause);
	case PressMode::Toggle:
		break;
	}
	return command(&VlcConnectionManager::sendPause);
}

KeyRows::Request KeyRows::playPause(Player&, Key&, const KeyPressInput& inPressed)
{
	// The key's own state, as the Stream Deck application reports it with the press.
	if (EPLJSONUtils::GetIntByName(inPressed.payload, "state", 0) == 0)
		return command(&VlcConnectionManager::sendPlay);
	return command(&VlcConnectionManager::sendPause);
}

KeyRows::Request KeyRows::volumeUp(Player& inPlayer, Key& inKey, const KeyPressInput& inPressed)
{
	// VLC accepts any relative step, so repeated presses would go far beyond its own
	// maximum; near the top the key sets the maximum instead.
	const int step = inKey.values.volumeStep * inPressed.times;
	if (inPlayer.status.volume() > kMaxVolume - step)
		return [](const VlcConnectionManager& vlc, nlohmann::json& result) { return vlc.sendVolume(kMaxVolume, result); };
	return volumeStep(step);
}

KeyRows::Request KeyRows::volumeDown(Player&, Key& inKey, const KeyPressInput& inPressed)
{
	return volumeStep(-inKey.values.volumeStep * inPressed.times);
}

// The volume to give back is the one VLC has when the mute is pressed, not the last poll's
// (which may be older than a change made elsewhere): the request reads the status first and
// mutes or unmutes from it.
KeyRows::Request KeyRows::mute(Player&, Key&, const KeyPressInput& inPressed)
{
	const std::shared_ptr<PlayerView> view = inPressed.view;
	return [view](const VlcConnectionManager& vlc, nlohmann::json& result) {
		if (!vlc.getStatusFields(result))
			return false;
		const VlcStatus now(result);
		const int volume = view->change([&](Player& ioPlayer) { return ioPlayer.mute.toggle(now.volume()); });
		return vlc.sendVolume(volume, result);
	};
}

KeyRows::Request KeyRows::seekBack(Player&, Key& inKey, const KeyPressInput& inPressed)
{
	return seekBy(-inKey.values.seekSeconds * inPressed.times);
}

KeyRows::Request KeyRows::seekForward(Player&, Key& inKey, const KeyPressInput& inPressed)
{
	return seekBy(inKey.values.seekSeconds * inPressed.times);
}

KeyRows::Request KeyRows::speed(Player& ioPlayer, Key& inKey, const KeyPressInput&)
{
	const double now = ioPlayer.status.rate();
	double rate = RateLadder::normal();
	if (inKey.values.speedStep == SpeedStep::Faster)
		rate = RateLadder::faster(now);
	else if (inKey.values.speedStep == SpeedStep::Slower)
		rate = RateLadder::slower(now);
	return [rate](const VlcConnectionManager& vlc, nlohmann::json& result) { return vlc.sendRate(rate, result); };
}

KeyRows::Request KeyRows::hotkey(Player&, Key& inKey, const KeyPressInput&)
{
	const VlcHotkey chosen = inKey.values.hotkey;
	return [chosen](const VlcConnectionManager& vlc, nlohmann::json& result) { return vlc.sendHotkey(chosen, result); };
}

// The next mode shows at once; the status asked for then sets the clock right.
KeyRows::Request KeyRows::nextTimeMode(Player&, Key& ioKey, const KeyPressInput&)
{
	ioKey.values.timeMode = KeySettings::nextTimeMode(ioKey.values.timeMode);
	return command(&VlcConnectionManager::getStatus);
}

KeyRows::State KeyRows::noState(const Player&, const Key&)
{
	return std::nullopt;
}

KeyRows::State KeyRows::muted(const Player& inPlayer, const Key&)
{
	return known(inPlayer, inPlayer.mute.isMuted(inPlayer.status.volume()));
}

KeyRows::State KeyRows::looping(const Player& inPlayer, const Key&)
{
	return known(inPlayer, inPlayer.status.loop());
}

KeyRows::State KeyRows::repeating(const Player& inPlayer, const Key&)
{
	return known(inPlayer, inPlayer.status.repeat());
}

KeyRows::State KeyRows::shuffling(const Player& inPlayer, const Key&)
{
	return known(inPlayer, inPlayer.status.random());
}

KeyRows::State KeyRows::fullscreenState(const Player& inPlayer, const Key&)
{
	return known(inPlayer, inPlayer.status.fullscreen());
}

KeyRows::Title KeyRows::noTitle(const Player&, Key&, TimePoint)
{
	return std::nullopt;
}

KeyRows::Title KeyRows::volumeTitle(const Player& inPlayer, Key&, TimePoint)
{
	if (!inPlayer.known)
		return std::nullopt;
	return std::to_string(MuteState::percent(inPlayer.status.volume())) + " %";
}

KeyRows::Title KeyRows::timeTitle(const Player& inPlayer, Key& inKey, TimePoint inNow)
{
	if (!inPlayer.known)
		return std::nullopt;
	return TimeText::forMode(inKey.values.timeMode, inPlayer.clock.timeAt(inNow), inPlayer.clock.length());
}

KeyRows::Title KeyRows::rateTitle(const Player& inPlayer, Key&, TimePoint)
{
	if (!inPlayer.known)
		return std::nullopt;
	return RateLadder::title(inPlayer.status.rate());
}

// The hotkey's name in the application's language, as the settings page lists it; English
// when the language file lacks it.
KeyRows::Title KeyRows::hotkeyTitle(const Player&, Key& inKey, TimePoint)
{
	const std::string key = "hotkey." + VlcHotkeys::name(inKey.values.hotkey);
	const std::string text = ESDLocalizer::GetLocalizedString(key);
	return text != key ? text : HotkeyTable::label(inKey.values.hotkey);
}

bool KeyRows::hasTitleOptions(const Key& inKey)
{
	return inKey.values.coverArt || inKey.values.scroll || inKey.values.artist;
}

// A title key with options: the title cut to the key's width with "…", or scrolling through
// it; the artist below when asked for.
KeyRows::Title KeyRows::titleLines(const Player& inPlayer, Key& ioKey, TimePoint)
{
	if (!inPlayer.known)
		return std::nullopt;
	const std::string title = inPlayer.status.displayTitle();
	std::string lines;
	if (ioKey.values.scroll)
	{
		if (title != ioKey.scrolled)
		{
			ioKey.scrolled = title;
			ioKey.scrollTick = 0;
		}
		lines = TitleText::scrollWindow(title, KeyActions::kTitleWidth, ioKey.scrollTick);
	}
	else
		lines = TitleText::fit(title, KeyActions::kTitleWidth);
	const std::string artist = inPlayer.status.albumArtist();
	if (ioKey.values.artist && !artist.empty())
		lines += "\n" + TitleText::fit(artist, KeyActions::kTitleWidth);
	return lines;
}

// ---------------------------------------------------------------------------------------
// The playlist's keys.

namespace
{
// The playlist's item of an open key: of the items with its media, the one that plays (or is
// VLC's current one), else the first. A playlist may hold the media more than once.
const VlcPlaylistItem* itemWithMedia(const VlcPlaylist& inPlaylist, const std::string& inMrl, int inCurrentId)
{
	const VlcPlaylistItem* first = nullptr;
	for (const VlcPlaylistItem& item : inPlaylist.items())
	{
		if (!VlcMrl::sameMedia(inMrl, item.uri))
			continue;
		if (item.id == inCurrentId || (inCurrentId < 0 && item.current))
			return &item;
		if (first == nullptr)
			first = &item;
	}
	return first;
}

const VlcPlaylistItem* openedItem(const Player& inPlayer, const Key& inKey)
{
	if (!inPlayer.playlist || inKey.values.media.empty())
		return nullptr;
	return itemWithMedia(*inPlayer.playlist, VlcMrl::fromMedia(inKey.values.media), inPlayer.status.currentPlaylistId());
}

bool playsNow(const Player& inPlayer, const VlcPlaylistItem* inItem)
{
	return inItem != nullptr && inItem->id == inPlayer.status.currentPlaylistId() &&
	       inPlayer.status.playState() == Playing;
}
}

const VlcPlaylistItem* KeyRows::itemOf(const VlcPlaylist& inPlaylist, const KeySettings& inSettings)
{
	return inSettings.match.empty() ? inPlaylist.atPosition(inSettings.position) : inPlaylist.firstNamed(inSettings.match);
}

bool KeyRows::playlistDue(const Player& inPlayer, TimePoint inNow)
{
	return inPlayer.known && (!inPlayer.playlist || inPlayer.playlistStale ||
	                          inPlayer.playlistItem != inPlayer.status.currentPlaylistId() ||
	                          inNow - inPlayer.playlistReadAt >= kPlaylistAge);
}

// The key plays its media where the playlist, as VLC has it when the press is sent, already
// holds it (its current item goes on, or resumes when paused); only a media that is not there
// yet, or the key's "enqueue" setting, adds an item. An item it adds shows in the playlist
// read after VLC's answer.
KeyRows::Request KeyRows::openMedia(Player& ioPlayer, Key& inKey, const KeyPressInput&)
{
	const std::string media = inKey.values.media;
	const bool enqueue = inKey.values.enqueue;
	const bool subtitle = inKey.values.addSubtitle;
	ioPlayer.playlistStale = !subtitle;
	const bool stopped = !ioPlayer.known || ioPlayer.status.playState() == Stopped;
	return [media, enqueue, subtitle, stopped](const VlcConnectionManager& vlc, nlohmann::json& result) {
		// A key without media asks for the status alone: nothing to open is no fault of VLC's.
		const std::string mrl = VlcMrl::fromMedia(media);
		if (mrl.empty())
			return vlc.getStatusFields(result);
		if (subtitle)
			return vlc.sendAddSubtitle(media, result);
		if (enqueue)
			return vlc.sendEnqueueMedia(media, result);
		VlcPlaylist playlist;
		VlcConnectionManager::Failure failure;
		const VlcPlaylistItem* item = vlc.readPlaylist(playlist, failure) ? itemWithMedia(playlist, mrl, -1) : nullptr;
		if (item == nullptr)
			return vlc.sendPlayMedia(media, result);
		if (item->current && !stopped)
			return vlc.sendForceResume(result);
		return vlc.sendPlayItem(item->id, result);
	};
}

// The item is looked up in the playlist as VLC has it when the press is sent: an id that names
// no item would make VLC stop. Without such an item the press asks for the status alone.
KeyRows::Request KeyRows::playItem(Player&, Key& inKey, const KeyPressInput&)
{
	const KeySettings settings = inKey.values;
	return [settings](const VlcConnectionManager& vlc, nlohmann::json& result) {
		VlcPlaylist playlist;
		VlcConnectionManager::Failure failure;
		const VlcPlaylistItem* item = vlc.readPlaylist(playlist, failure) ? itemOf(playlist, settings) : nullptr;
		return item != nullptr ? vlc.sendPlayItem(item->id, result) : vlc.getStatusFields(result);
	};
}

namespace
{
// The next track of a kind (subtitles: then "off"), chosen for the item.
Request nextTrack(Player& ioPlayer, VlcTrackType inType)
{
	const std::vector<VlcTrack> tracks = ChosenTracks::of(ioPlayer, inType);
	if (tracks.empty())
		return KeyRows::command(&VlcConnectionManager::getStatusFields);
	const int next = VlcTracks::next(tracks, ChosenTracks::chosen(ioPlayer, inType), ChosenTracks::canBeOff(inType));
	ChosenTracks::choose(ioPlayer, inType, next);
	return ChosenTracks::request(inType, next);
}

KeyRows::Title trackTitle(const Player& inPlayer, VlcTrackType inType)
{
	if (!inPlayer.known)
		return std::nullopt;
	const std::vector<VlcTrack> tracks = ChosenTracks::of(inPlayer, inType);
	return tracks.empty() ? std::string() : ChosenTracks::label(tracks, ChosenTracks::chosen(inPlayer, inType));
}
}

KeyRows::Request KeyRows::nextAudioTrack(Player& ioPlayer, Key&, const KeyPressInput&)
{
	return nextTrack(ioPlayer, VlcTrackType::Audio);
}

KeyRows::Request KeyRows::nextSubtitleTrack(Player& ioPlayer, Key&, const KeyPressInput&)
{
	return nextTrack(ioPlayer, VlcTrackType::Subtitle);
}

KeyRows::State KeyRows::openedPlays(const Player& inPlayer, const Key& inKey)
{
	return known(inPlayer, playsNow(inPlayer, openedItem(inPlayer, inKey)));
}

KeyRows::State KeyRows::itemPlays(const Player& inPlayer, const Key& inKey)
{
	return known(inPlayer, inPlayer.playlist && playsNow(inPlayer, itemOf(*inPlayer.playlist, inKey.values)));
}

KeyRows::Title KeyRows::openTitle(const Player& inPlayer, Key& ioKey, TimePoint)
{
	if (!ioKey.values.mediaName.empty())
		return ioKey.values.mediaName;
	if (!inPlayer.known)
		return std::nullopt;
	const VlcPlaylistItem* item = openedItem(inPlayer, ioKey);
	return item != nullptr && item->id == inPlayer.status.currentPlaylistId() ? inPlayer.status.displayTitle()
	                                                                           : std::string();
}

KeyRows::Title KeyRows::itemTitle(const Player& inPlayer, Key& ioKey, TimePoint)
{
	if (!inPlayer.known || !inPlayer.playlist)
		return std::nullopt;
	const VlcPlaylistItem* item = itemOf(*inPlayer.playlist, ioKey.values);
	return item != nullptr ? item->name : std::string();
}

KeyRows::Title KeyRows::audioTrackTitle(const Player& inPlayer, Key&, TimePoint)
{
	return trackTitle(inPlayer, VlcTrackType::Audio);
}

KeyRows::Title KeyRows::subtitleTrackTitle(const Player& inPlayer, Key&, TimePoint)
{
	return trackTitle(inPlayer, VlcTrackType::Subtitle);
}

// ---------------------------------------------------------------------------------------
// The delay, chapter and aspect ratio keys.

namespace
{
using DelaySend = bool (VlcConnectionManager::*)(double, nlohmann::json&) const;

// VLC takes the delay itself, not a step: the step counts from the delay it last reported.
Request delayPress(double inDelay, const Key& inKey, int inTimes, DelaySend inSend)
{
	const long long target =
	    inKey.values.reset ? 0 : DelayText::milliseconds(inDelay) + static_cast<long long>(inKey.values.delayStep) * inTimes;
	const double seconds = DelayText::seconds(target);
	return [inSend, seconds](const VlcConnectionManager& vlc, nlohmann::json& result) { return (vlc.*inSend)(seconds, result); };
}

KeyRows::Title delayTitle(const Player& inPlayer, double inDelay)
{
	if (!inPlayer.known)
		return std::nullopt;
	return DelayText::format(inDelay);
}
}

KeyRows::Request KeyRows::subtitleDelay(Player& inPlayer, Key& inKey, const KeyPressInput& inPressed)
{
	return delayPress(inPlayer.status.subtitleDelay(), inKey, inPressed.times, &VlcConnectionManager::sendSubtitleDelay);
}

KeyRows::Request KeyRows::audioDelay(Player& inPlayer, Key& inKey, const KeyPressInput& inPressed)
{
	return delayPress(inPlayer.status.audioDelay(), inKey, inPressed.times, &VlcConnectionManager::sendAudioDelay);
}

KeyRows::Title KeyRows::subtitleDelayTitle(const Player& inPlayer, Key&, TimePoint)
{
	return delayTitle(inPlayer, inPlayer.status.subtitleDelay());
}

KeyRows::Title KeyRows::audioDelayTitle(const Player& inPlayer, Key&, TimePoint)
{
	return delayTitle(inPlayer, inPlayer.status.audioDelay());
}

KeyRows::Request KeyRows::chapter(Player& inPlayer, Key& inKey, const KeyPressInput& inPressed)
{
	const bool titles = inKey.values.titles;
	const Chapters::Place place = Chapters::of(inPlayer.status, titles);
	const long long step = inKey.values.previous ? -inPressed.times : inPressed.times;
	const long long target = std::clamp<long long>(place.current + step, 0, place.count - 1);
	// Past the last there is nowhere to go; before the first, the first starts again.
	if (place.count == 0 || (step > 0 && target == place.current))
		return command(&VlcConnectionManager::getStatusFields);
	return Chapters::request(titles, static_cast<int>(target));
}

KeyRows::Title KeyRows::chapterTitle(const Player& inPlayer, Key& inKey, TimePoint)
{
	if (!inPlayer.known)
		return std::nullopt;
	const Chapters::Place place = Chapters::of(inPlayer.status, inKey.values.titles);
	return place.count == 0 ? std::string() : Chapters::label(inKey.values.titles, place.current, place.count);
}

KeyRows::Request KeyRows::aspectRatio(Player& inPlayer, Key& inKey, const KeyPressInput&)
{
	const std::string ratio = inKey.values.ratio == KeySettings::kCycle
	                              ? VlcAspectRatios::next(inPlayer.status.aspectRatio())
	                              : inKey.values.ratio;
	return [ratio](const VlcConnectionManager& vlc, nlohmann::json& result) { return vlc.sendAspectRatio(ratio, result); };
}

KeyRows::State KeyRows::aspectRatioSet(const Player& inPlayer, const Key& inKey)
{
	const std::string now = inPlayer.status.aspectRatio();
	if (inKey.values.ratio == KeySettings::kCycle)
		return known(inPlayer, !now.empty() && now != VlcAspectRatios::kDefault);
	return known(inPlayer, now == inKey.values.ratio);
}

namespace
{
std::string ratioLabel(const std::string& inRatio)
{
	if (inRatio != VlcAspectRatios::kDefault)
		return VlcAspectRatios::label(inRatio);
	const std::string text = ESDLocalizer::GetLocalizedString("aspect.default");
	return text != "aspect.default" ? text : "Default";
}
}

KeyRows::Title KeyRows::aspectRatioTitle(const Player& inPlayer, Key& inKey, TimePoint)
{
	if (inKey.values.ratio != KeySettings::kCycle)
		return ratioLabel(inKey.values.ratio);
	if (!inPlayer.known)
		return std::nullopt;
	const std::string now = inPlayer.status.aspectRatio();
	return now.empty() ? std::string() : ratioLabel(now);
}

KeyRows::Request KeyRows::clearPlaylist(Player& ioPlayer, Key&, const KeyPressInput&)
{
	ioPlayer.playlistStale = true;
	return command(&VlcConnectionManager::sendClearPlaylist);
}

// ---------------------------------------------------------------------------------------
// The equalizer key.

KeyRows::Request KeyRows::equalizer(Player& ioPlayer, Key& inKey, const KeyPressInput&)
{
	const bool on = ioPlayer.status.equalizer().on();
	if (inKey.values.equalizerPreset == KeySettings::kEqualizerOnOff)
		return Equalizer::turn(!on);
	return Equalizer::setPreset(inKey.values.equalizerPreset, on);
}

KeyRows::State KeyRows::equalizerState(const Player& inPlayer, const Key& inKey)
{
	const VlcEqualizer& equalizer = inPlayer.status.equalizer();
	if (inKey.values.equalizerPreset == KeySettings::kEqualizerOnOff)
		return known(inPlayer, equalizer.on());
	return known(inPlayer, equalizer.presetSet() == inKey.values.equalizerPreset);
}

// The preset key shows its preset's name from the start; the on and off key shows nothing.
KeyRows::Title KeyRows::equalizerTitle(const Player&, Key& ioKey, TimePoint)
{
	if (ioKey.values.equalizerPreset == KeySettings::kEqualizerOnOff)
		return std::string();
	return Equalizer::presetLabel(ioKey.values.equalizerPreset);
}
