#include "plugin/KeyActions.h"

#include <algorithm>

#include "host/EPLJSONUtils.h"
#include "host/ESDLocalizer.h"
#include "player/VlcConnectionManager.h"
#include "plugin/ControlSettings.h"
#include "plugin/Controls.h"
#include "plugin/HotkeyTable.h"
#include "plugin/RateLadder.h"
#include "plugin/TimeText.h"
#include "plugin/TitleText.h"

namespace
{
using Key = KeyActions::Key;
using Player = KeyActions::Player;
using Request = KeyActions::Request;

const int kVolumeStep = 10;   // what one volume-up press adds, in VLC's units
const int kMaxVolume = 512;   // 200 %, the top of VLC's own volume slider

Request command(bool (VlcConnectionManager::*inCommand)(nlohmann::json&) const)
{
	return [inCommand](const VlcConnectionManager& vlc, nlohmann::json& result) { return (vlc.*inCommand)(result); };
}

// What a row's press is made from, beside the view's state and the key: the press's payload,
// how many presses of the key waited together (summed into one request) and the view itself,
// for a request that reads it when it runs.
struct Pressed
{
	const nlohmann::json& payload;
	int times;
	const std::shared_ptr<PlayerView>& view;
};

// A press that sends one command, whatever VLC does now.
template <bool (VlcConnectionManager::*Command)(nlohmann::json&) const>
Request send(Player&, Key&, const Pressed&)
{
	return command(Command);
}

// The play and pause keys: by default VLC's pause command, which toggles, so that either key
// both starts and pauses playback; with their setting, only the one or the other. A stopped
// VLC does not resume: it plays.
Request playOrPause(Player& inPlayer, Key&, const Pressed& inPressed)
{
	switch (KeySettings::read(EPLJSONUtils::GetMemberByName(inPressed.payload, "settings")).pressMode)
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

Request playPause(Player&, Key&, const Pressed& inPressed)
{
	// The key's own state, as the Stream Deck application reports it with the press.
	if (EPLJSONUtils::GetIntByName(inPressed.payload, "state", 0) == 0)
		return command(&VlcConnectionManager::sendPlay);
	return command(&VlcConnectionManager::sendPause);
}

Request volumeStep(int inStep)
{
	return [inStep](const VlcConnectionManager& vlc, nlohmann::json& result) { return vlc.sendVolumeStep(inStep, result); };
}

Request volumeUp(Player& inPlayer, Key&, const Pressed& inPressed)
{
	// VLC accepts any relative step, so repeated presses would go far beyond its own
	// maximum; near the top the key sets the maximum instead.
	const int step = kVolumeStep * inPressed.times;
	if (inPlayer.status.volume() > kMaxVolume - step)
		return [](const VlcConnectionManager& vlc, nlohmann::json& result) { return vlc.sendVolume(kMaxVolume, result); };
	return volumeStep(step);
}

Request volumeDown(Player&, Key&, const Pressed& inPressed)
{
	return volumeStep(-kVolumeStep * inPressed.times);
}

// The volume to give back is the one VLC has when the mute is pressed, not the last poll's
// (which may be older than a change made elsewhere): the request reads the status first and
// mutes or unmutes from it.
Request mute(Player&, Key&, const Pressed& inPressed)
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

Request seekBy(int inSeconds)
{
	return [inSeconds](const VlcConnectionManager& vlc, nlohmann::json& result) { return vlc.sendSeek(inSeconds, result); };
}

Request seekBack(Player&, Key& inKey, const Pressed& inPressed)
{
	return seekBy(-inKey.values.seekSeconds * inPressed.times);
}

Request seekForward(Player&, Key& inKey, const Pressed& inPressed)
{
	return seekBy(inKey.values.seekSeconds * inPressed.times);
}

Request speed(Player& ioPlayer, Key& inKey, const Pressed&)
{
	const double now = ioPlayer.status.rate();
	double rate = RateLadder::normal();
	if (inKey.values.speedStep == SpeedStep::Faster)
		rate = RateLadder::faster(now);
	else if (inKey.values.speedStep == SpeedStep::Slower)
		rate = RateLadder::slower(now);
	return [rate](const VlcConnectionManager& vlc, nlohmann::json& result) { return vlc.sendRate(rate, result); };
}

Request hotkey(Player&, Key& inKey, const Pressed&)
{
	const VlcHotkey chosen = inKey.values.hotkey;
	return [chosen](const VlcConnectionManager& vlc, nlohmann::json& result) { return vlc.sendHotkey(chosen, result); };
}

// The next mode shows at once; the status asked for then sets the clock right.
Request nextTimeMode(Player&, Key& ioKey, const Pressed&)
{
	ioKey.values.timeMode = KeySettings::nextTimeMode(ioKey.values.timeMode);
	return command(&VlcConnectionManager::getStatus);
}

using State = std::optional<int>;
using Title = std::optional<std::string>;

State noState(const Player&)
{
	return std::nullopt;
}

State known(const Player& inPlayer, bool inOn)
{
	if (!inPlayer.known)
		return std::nullopt;
	return inOn ? 1 : 0;
}

State muted(const Player& inPlayer)
{
	return known(inPlayer, inPlayer.mute.isMuted(inPlayer.status.volume()));
}

State looping(const Player& inPlayer)
{
	return known(inPlayer, inPlayer.status.loop());
}

State repeating(const Player& inPlayer)
{
	return known(inPlayer, inPlayer.status.repeat());
}

State shuffling(const Player& inPlayer)
{
	return known(inPlayer, inPlayer.status.random());
}

State fullscreenState(const Player& inPlayer)
{
	return known(inPlayer, inPlayer.status.fullscreen());
}

Title noTitle(const Player&, Key&, KeyActions::TimePoint)
{
	return std::nullopt;
}

Title volumeTitle(const Player& inPlayer, Key&, KeyActions::TimePoint)
{
	if (!inPlayer.known)
		return std::nullopt;
	return std::to_string(MuteState::percent(inPlayer.status.volume())) + " %";
}

Title timeTitle(const Player& inPlayer, Key& inKey, KeyActions::TimePoint inNow)
{
	if (!inPlayer.known)
		return std::nullopt;
	return TimeText::forMode(inKey.values.timeMode, inPlayer.clock.timeAt(inNow), inPlayer.clock.length());
}

Title rateTitle(const Player& inPlayer, Key&, KeyActions::TimePoint)
{
	if (!inPlayer.known)
		return std::nullopt;
	return RateLadder::title(inPlayer.status.rate());
}

// The hotkey's name in the application's language, as the settings page lists it; English
// when the language file lacks it.
Title hotkeyTitle(const Player&, Key& inKey, KeyActions::TimePoint)
{
	const std::string key = "hotkey." + VlcHotkeys::name(inKey.values.hotkey);
	const std::string text = ESDLocalizer::GetLocalizedString(key);
	return text != key ? text : HotkeyTable::label(inKey.values.hotkey);
}

const char* const kNowPlayingAction = ControlIds::kTitle;

bool hasTitleOptions(const Key& inKey)
{
	return inKey.values.coverArt || inKey.values.scroll || inKey.values.artist;
}

// A title key with options: the title cut to the key's width with "…", or scrolling through
// it; the artist below when asked for.
Title titleLines(const Player& inPlayer, Key& ioKey, KeyActions::TimePoint)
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

// The image for a title key that shows cover art: nothing while the item's art is being
// fetched, the manifest's picture (empty text) for an item without art.
std::optional<KeyActions::Image> artImage(const Player& inPlayer)
{
	if (!inPlayer.known)
		return std::nullopt;
	if (inPlayer.status.artworkUrl().empty())
		return PlayerView::ownPicture();
	if (inPlayer.artItem != PlayerView::artItemOf(inPlayer.status))
		return std::nullopt;
	return inPlayer.artImage;
}

// One row a key: what a press asks of VLC (from the view, the key's settings and the press's
// payload), and what the key shows. Its label and the settings it reads are its row's in
// Controls.
struct Action
{
	const char* action;
	Request (*press)(Player&, Key&, const Pressed&);  // nullptr: a press does nothing
	State (*state)(const Player&);
	Title (*title)(const Player&, Key&, KeyActions::TimePoint);
	bool ticks;  // its title moves with time alone
	// A basic key: its press needs nothing of its key, which the plugin shows itself (its
	// state, or the title the plugin has always sent).
	bool basic;
	// Presses that wait together go as one request of their sum (KeyActions::sums).
	bool sums = false;
	// Its command changes the item or the play state, which VLC's answer does not show yet
	// (KeyActions::movesPlayer).
	bool moves = false;
};

// The keys in the manifest's order.
const Action kActions[] = {
	{ControlIds::kPlay, playOrPause, noState, noTitle, false, true, false, true},
	{ControlIds::kPause, playOrPause, noState, noTitle, false, true, false, true},
	{ControlIds::kPlayPause, playPause, noState, noTitle, false, true, false, true},
	{ControlIds::kNext, send<&VlcConnectionManager::sendNext>, noState, noTitle, false, true, false, true},
	{ControlIds::kPrevious, send<&VlcConnectionManager::sendPrevious>, noState, noTitle, false, true, false, true},
	{ControlIds::kVolumeUp, volumeUp, noState, noTitle, false, true, true},
	{ControlIds::kVolumeDown, volumeDown, noState, noTitle, false, true, true},
	{kNowPlayingAction, nullptr, noState, titleLines, false, false},
	{ControlIds::kStop, send<&VlcConnectionManager::sendStop>, noState, noTitle, false, false, false, true},
	{ControlIds::kMute, mute, muted, volumeTitle, false, false},
	{ControlIds::kSeekBack, seekBack, noState, noTitle, false, false, true},
	{ControlIds::kSeekForward, seekForward, noState, noTitle, false, false, true},
	{ControlIds::kTime, nextTimeMode, noState, timeTitle, true, false},
	{ControlIds::kLoop, send<&VlcConnectionManager::sendLoop>, looping, noTitle, false, false},
	{ControlIds::kRepeat, send<&VlcConnectionManager::sendRepeat>, repeating, noTitle, false, false},
	{ControlIds::kShuffle, send<&VlcConnectionManager::sendRandom>, shuffling, noTitle, false, false},
	{ControlIds::kFullscreen, send<&VlcConnectionManager::sendFullscreen>, fullscreenState, noTitle, false, false},
	{ControlIds::kSpeed, speed, noState, rateTitle, false, false},
	{ControlIds::kHotkey, hotkey, noState, hotkeyTitle, false, false},
};

const Action* findAction(const std::string& inAction)
{
	for (const Action& entry : kActions)
		if (inAction == entry.action)
			return &entry;
	return nullptr;
}

bool scrolls(const KeyActions::Key& inKey)
{
	return inKey.action == kNowPlayingAction && inKey.values.scroll;
}

// Whether the key's display moves with time alone: a time key, or a scrolling title.
bool movesWithTime(const KeyActions::Key& inKey)
{
	const Action* entry = findAction(inKey.action);
	return entry != nullptr && (entry->ticks || scrolls(inKey));
}

}

KeyActions::KeyActions() : KeyActions(std::make_shared<PlayerView>(), std::make_shared<DeckOutput>())
{
}

KeyActions::KeyActions(std::shared_ptr<PlayerView> inView, std::shared_ptr<DeckOutput> inDeck)
    : mView(std::move(inView)), mDeck(std::move(inDeck))
{
}

bool KeyActions::handles(const std::string& inAction)
{
	const Action* entry = findAction(inAction);
	return entry != nullptr && entry->press != nullptr && !entry->basic;
}

bool KeyActions::isBasic(const std::string& inAction)
{
	const Action* entry = findAction(inAction);
	return entry != nullptr && entry->basic;
}

bool KeyActions::sums(const std::string& inAction)
{
	const Action* entry = findAction(inAction);
	return entry != nullptr && entry->sums;
}

bool KeyActions::movesPlayer(const std::string& inAction)
{
	const Action* entry = findAction(inAction);
	return entry != nullptr && entry->moves;
}

std::vector<std::string> KeyActions::actions()
{
	std::vector<std::string> identifiers;
	for (const Action& entry : kActions)
		if (entry.press != nullptr && !entry.basic)
			identifiers.emplace_back(entry.action);
	return identifiers;
}

bool KeyActions::showsTitleOf(const std::string& inContext)
{
	std::lock_guard<std::mutex> lock(mMutex);
	const auto found = mKeys.find(inContext);
	return found != mKeys.end() && found->second.action == kNowPlayingAction && hasTitleOptions(found->second);
}

void KeyActions::appear(const std::string& inAction, const std::string& inContext, const nlohmann::json& inSettings,
                        const Sink& inSink, TimePoint inNow)
{
	if (findAction(inAction) == nullptr)
		return;
	std::lock_guard<std::mutex> lock(mMutex);
	Key& key = mKeys[inContext];
	key = Key();
	// The host shows the key anew: all of it is to be sent.
	mDeck->forget(inContext);
	key.action = inAction;
	key.values = KeySettings::read(inSettings);
	showKey(inContext, key, inNow, inSink);
}

void KeyActions::disappear(const std::string& inContext)
{
	std::lock_guard<std::mutex> lock(mMutex);
	mKeys.erase(inContext);
}

void KeyActions::changeSettings(const std::string& inContext, const nlohmann::json& inSettings, const Sink& inSink,
                                TimePoint inNow)
{
	std::lock_guard<std::mutex> lock(mMutex);
	const auto found = mKeys.find(inContext);
	if (found == mKeys.end())
		return;
	found->second.values = KeySettings::read(inSettings);
	found->second.storedShow.reset();
	showKey(inContext, found->second, inNow, inSink);
}

std::optional<KeyActions::Press> KeyActions::press(const std::string& inAction, const std::string& inContext,
                                                   const nlohmann::json& inPayload, const Sink& inSink,
                                                   TimePoint inNow, int inTimes)
{
	const Action* entry = findAction(inAction);
	if (entry == nullptr || entry->press == nullptr || entry->basic)
		return std::nullopt;
	std::lock_guard<std::mutex> lock(mMutex);
	const auto found = mKeys.find(inContext);
	if (found == mKeys.end() || found->second.action != inAction)
		return std::nullopt;
	Key& key = found->second;
	// The press carries the settings as the application holds them; they may be newer.
	const nlohmann::json& settings = EPLJSONUtils::GetMemberByName(inPayload, "settings");
	if (settings.is_object())
	{
		key.values = KeySettings::read(settings);
		if (key.storedShow && ControlSettings::name(settings, "show") != *key.storedShow)
			TimeText::modeFromName(*key.storedShow, key.values.timeMode);
		else
			key.storedShow.reset();
	}
	const TimeMode before = key.values.timeMode;
	const Pressed pressed{inPayload, inTimes, mView};
	Press press{Controls::find(inAction)->label,
	            mView->change([&](Player& ioPlayer) { return entry->press(ioPlayer, key, pressed); })};
	if (key.values.timeMode != before)
	{
		// The settings the press carried, with the new mode: the host stores them whole.
		key.storedShow = KeySettings::timeModeName(key.values.timeMode);
		mDeck->show(KeyCommand{KeyCommand::Kind::Settings, inContext, "", 0,
		                       KeySettings::withTimeMode(settings, key.values.timeMode), nullptr},
		            inSink);
	}
	showKey(inContext, key, inNow, inSink);
	return press;
}

std::optional<KeyActions::Press> KeyActions::pressBasic(const std::string& inAction, const nlohmann::json& inPayload,
                                                        int inTimes)
{
	const Action* entry = findAction(inAction);
	if (entry == nullptr || !entry->basic)
		return std::nullopt;
	Key key;
	const Pressed pressed{inPayload, inTimes, mView};
	return Press{Controls::find(inAction)->label,
	             mView->change([&](Player& ioPlayer) { return entry->press(ioPlayer, key, pressed); })};
}

void KeyActions::show(const VlcStatus& inStatus, TimePoint inNow, const Sink& inSink)
{
	mView->show(inStatus, inNow);
	refresh(inNow, inSink);
}

void KeyActions::refresh(TimePoint inNow, const Sink& inSink)
{
	std::lock_guard<std::mutex> lock(mMutex);
	showAll(inNow, inSink);
}

void KeyActions::showAll(TimePoint inNow, const Sink& inSink)
{
	for (auto& [context, key] : mKeys)
		showKey(context, key, inNow, inSink);
}

void KeyActions::tick(TimePoint inNow, const Sink& inSink)
{
	std::lock_guard<std::mutex> lock(mMutex);
	for (auto& [context, key] : mKeys)
	{
		if (scrolls(key))
			++key.scrollTick;
		if (movesWithTime(key))
			showKey(context, key, inNow, inSink);
	}
}

bool KeyActions::ticks() const
{
	std::lock_guard<std::mutex> lock(mMutex);
	return std::any_of(mKeys.begin(), mKeys.end(), [](const auto& inEntry) { return movesWithTime(inEntry.second); });
}

void KeyActions::fetchArt(const VlcConnectionManager& inVlc, const Sink& inSink, const ArtDecode& inDecode)
{
	{
		std::lock_guard<std::mutex> lock(mMutex);
		const bool wanted = std::any_of(mKeys.begin(), mKeys.end(), [](const auto& entry) {
			return entry.second.action == kNowPlayingAction && entry.second.values.coverArt;
		});
		if (!wanted)
			return;
	}
	const std::string item = mView->read([](const Player& inPlayer) { return PlayerView::artItemOf(inPlayer.status); });
	const std::optional<int> itemId = mView->startArtFetch(item);
	if (!itemId)
		return;
	std::string bytes;
	nlohmann::json result;
	const auto show = [this, item, inSink](std::string inImage) {
		if (!mView->finishArtFetch(item, std::move(inImage)))
			return;
		std::lock_guard<std::mutex> lock(mMutex);
		showAll(mView->now(), inSink);
	};
	if (inVlc.getArtForItem(*itemId, bytes, result))
		inDecode(std::move(bytes), show);
	else
		show(std::string());
}

void KeyActions::forgetShown()
{
	mDeck->forgetAll();
}

std::optional<int> KeyActions::toggleMute()
{
	return mView->toggleMute();
}

void KeyActions::showKey(const std::string& inContext, Key& ioKey, TimePoint inNow, const Sink& inSink)
{
	mView->read([&](const Player& inPlayer) { showKeyWith(inPlayer, inContext, ioKey, inNow, inSink); });
}

void KeyActions::showKeyWith(const Player& inPlayer, const std::string& inContext, Key& ioKey, TimePoint inNow,
                             const Sink& inSink)
{
	const Action* entry = findAction(ioKey.action);
	if (entry == nullptr)
		return;
	if (ioKey.action == kNowPlayingAction)
	{
		// Without options the plugin shows the title as it always has; a picture that the
		// cover art put there goes.
		std::optional<Image> image = PlayerView::ownPicture();
		if (!hasTitleOptions(ioKey))
			mDeck->forget(inContext, KeyCommand::Kind::Title);
		else if (ioKey.values.coverArt)
			image = artImage(inPlayer);
		if (image)
			mDeck->show(KeyCommand{KeyCommand::Kind::Image, inContext, **image, 0, nullptr, *image}, inSink);
		if (!hasTitleOptions(ioKey))
			return;
	}
	if (const State state = entry->state(inPlayer))
		mDeck->show(KeyCommand{KeyCommand::Kind::State, inContext, "", *state, nullptr, nullptr}, inSink);
	if (const Title title = entry->title(inPlayer, ioKey, inNow))
		mDeck->show(KeyCommand{KeyCommand::Kind::Title, inContext, *title, 0, nullptr, nullptr}, inSink);
}
