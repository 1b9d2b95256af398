/*
 * Connects the visible keys to the player's view: presses become requests for VLC, and the view's
 * state becomes pictures, states and titles sent through the deck. The row of each action decides
 * what a press asks and what the key shows; this code keeps the settings of each visible key and
 * chooses when to show it again. A new status, a tick, a fetched playlist or fetched art all end
 * in showKey(). mMutex guards the keys and is taken before the view is read for showing, so
 * nothing run inside the view's read() or change() may take it.
 */
#include "plugin/deck/KeyActions.h"

#include <algorithm>

#include "common/EPLJSONUtils.h"
#include "player/VlcConnectionManager.h"
#include "plugin/controls/ControlSettings.h"
#include "plugin/controls/Controls.h"
#include "plugin/controls/KeyRows.h"
#include "plugin/controls/TimeText.h"

namespace
{
using Key = KeyActions::Key;
using Player = KeyActions::Player;

const char* const kNowPlayingAction = ControlIds::kTitle;

// The image for a title key that shows cover art: nothing while the item's art is being
// fetched, the manifest's picture (empty text) for an item without art.
std::optional<KeyActions::Image> artImage(const Player& inPlayer)
{
	if (!inPlayer.known)
		return std::nullopt;
	if (inPlayer.status.artworkUrl().empty())
		return PlayerView::ownPicture();
	// The stored picture belongs to another item, so the key keeps what it shows until this item's
	// art is there.
	if (inPlayer.artItem != PlayerView::artItemOf(inPlayer.status))
		return std::nullopt;
	return inPlayer.artImage;
}

// The key row of an action identifier; nullptr for a dial or an unknown action.
const KeyRow* findAction(const std::string& inAction)
{
	const Control* control = Controls::find(inAction);
	return control != nullptr && !control->dial ? &control->key : nullptr;
}

bool scrolls(const KeyActions::Key& inKey)
{
	return inKey.action == kNowPlayingAction && inKey.values.scroll;
}

// Whether the key's display moves with time alone: a time key, or a scrolling title.
bool movesWithTime(const KeyActions::Key& inKey)
{
	const KeyRow* entry = findAction(inKey.action);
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

// True only for rows that press() accepts; basic rows go through pressBasic() instead.
bool KeyActions::handles(const std::string& inAction)
{
	const KeyRow* entry = findAction(inAction);
	return entry != nullptr && entry->press != nullptr && !entry->basic;
}

bool KeyActions::isBasic(const std::string& inAction)
{
	const KeyRow* entry = findAction(inAction);
	return entry != nullptr && entry->basic;
}

bool KeyActions::sums(const std::string& inAction)
{
	const KeyRow* entry = findAction(inAction);
	return entry != nullptr && entry->sums;
}

bool KeyActions::movesPlayer(const std::string& inAction)
{
	const KeyRow* entry = findAction(inAction);
	return entry != nullptr && entry->moves;
}

std::vector<std::string> KeyActions::actions()
{
	std::vector<std::string> identifiers;
	// The same condition as handles(), so each identifier listed here is one that press() can
	// serve.
	for (const Control& control : Controls::all())
		if (!control.dial && control.key.press != nullptr && !control.key.basic)
			identifiers.emplace_back(control.action);
	return identifiers;
}

bool KeyActions::showsTitleOf(const std::string& inContext)
{
	std::lock_guard<std::mutex> lock(mMutex);
	const auto found = mKeys.find(inContext);
	return found != mKeys.end() && found->second.action == kNowPlayingAction && KeyRows::hasTitleOptions(found->second);
}

void KeyActions::appear(const std::string& inAction, const std::string& inContext, const nlohmann::json& inSettings,
                        const Sink& inSink, TimePoint inNow)
{
	if (findAction(inAction) == nullptr)
		return;
	std::lock_guard<std::mutex> lock(mMutex);
	Key& key = mKeys[inContext];
	// A context that appears again starts afresh: its scroll position and a mode waiting to be
	// stored are dropped.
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
	// These settings come from the host and now decide, so a mode remembered from an earlier press
	// no longer overrides them.
	found->second.storedShow.reset();
	showKey(inContext, found->second, inNow, inSink);
}

std::optional<KeyActions::Press> KeyActions::press(const std::string& inAction, const std::string& inContext,
                                                   const nlohmann::json& inPayload, const Sink& inSink,
                                                   TimePoint inNow, int inTimes)
{
	const KeyRow* entry = findAction(inAction);
	if (entry == nullptr || entry->press == nullptr || entry->basic)
		return std::nullopt;
	std::lock_guard<std::mutex> lock(mMutex);
	const auto found = mKeys.find(inContext);
	// Unlike pressBasic(), this needs a visible key, because the press works on that key's kept
	// values and shows it again.
	if (found == mKeys.end())
		return std::nullopt;
	// The key's "When held" action (HeldKeys), with its own settings: the press's.
	if (found->second.action != inAction)
	{
		if (found->second.values.heldAction != inAction)
			return std::nullopt;
		return pressOf(*entry, inAction, inPayload, inTimes);
	}
	Key& key = found->second;
	// The press carries the settings as the application holds them; they may be newer.
	const nlohmann::json& settings = EPLJSONUtils::GetMemberByName(inPayload, "settings");
	if (settings.is_object())
	{
		key.values = KeySettings::read(settings);
		// A press that switched the time mode sent it to the host, but the next press may still
		// carry the older settings. If the first press went from mode A to B and the second still
		// says A, B is put back here, so the row goes on from B. Once the payload says B,
		// storedShow has done its work and is cleared.
		if (key.storedShow && ControlSettings::name(settings, "show") != *key.storedShow)
			TimeText::modeFromName(*key.storedShow, key.values.timeMode);
		else
			key.storedShow.reset();
	}
	// Taken after the settings are read and before the row runs, so that only a switch made by the
	// press itself is stored, not a change the payload brought.
	const TimeMode before = key.values.timeMode;
	const KeyPressInput pressed{inPayload, inTimes, mView};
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
	// Shown at once with what the press changed in the view and the key, without waiting for VLC's
	// next status.
	showKey(inContext, key, inNow, inSink);
	return press;
}

std::optional<KeyActions::Press> KeyActions::pressBasic(const std::string& inAction, const nlohmann::json& inPayload,
                                                        int inTimes)
{
	const KeyRow* entry = findAction(inAction);
	if (entry == nullptr || !entry->basic)
		return std::nullopt;
	// A basic key need not be visible: its press reads the settings that come with it.
	return pressOf(*entry, inAction, inPayload, inTimes);
}

// Runs the row on a temporary Key built from the payload, so whatever the row writes to it is lost
// and no visible key's values change. It touches no mKeys and needs no mMutex. Callers have
// already found the row of inAction, so Controls::find() is not null here.
KeyActions::Press KeyActions::pressOf(const KeyRow& inRow, const std::string& inAction, const nlohmann::json& inPayload,
                                      int inTimes)
{
	Key key;
	key.action = inAction;
	key.values = KeySettings::read(EPLJSONUtils::GetMemberByName(inPayload, "settings"));
	const KeyPressInput pressed{inPayload, inTimes, mView};
	return Press{Controls::find(inAction)->label,
	             mView->change([&](Player& ioPlayer) { return inRow.press(ioPlayer, key, pressed); })};
}

void KeyActions::show(const VlcStatus& inStatus, TimePoint inNow, const Sink& inSink)
{
	// The view must have the status first, since refresh() shows the keys from the view alone.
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
		// The step counts calls, not elapsed time, and is advanced before the key is shown. Keys
		// that do not move with time are left to refresh().
		if (scrolls(key))
			++key.scrollTick;
		if (movesWithTime(key))
			showKey(context, key, inNow, inSink);
	}
}

bool KeyActions::ticks() const
{
	std::lock_guard<std::mutex> lock(mMutex);
	// The same test that tick() uses, so a false answer means a tick would show nothing.
	return std::any_of(mKeys.begin(), mKeys.end(), [](const auto& inEntry) { return movesWithTime(inEntry.second); });
}

bool KeyActions::showsPlaylist() const
{
	std::lock_guard<std::mutex> lock(mMutex);
	return showsPlaylistLocked();
}

// With mMutex held. It is apart from showsPlaylist() because fetchPlaylist() already holds the
// lock, and std::mutex cannot be locked twice by one thread.
bool KeyActions::showsPlaylistLocked() const
{
	return std::any_of(mKeys.begin(), mKeys.end(), [](const auto& inEntry) {
		const KeyRow* entry = findAction(inEntry.second.action);
		return entry != nullptr && entry->playlist;
	});
}

void KeyActions::forgetPlaylist()
{
	// Reads first, so that change() is not called when there is no playlist to drop.
	if (mView->read([](const Player& inPlayer) { return inPlayer.playlist.has_value(); }))
		mView->change([](Player& ioPlayer) { ioPlayer.playlist.reset(); });
}

// Runs in three steps: decide under the lock whether a read is wanted and due, read from VLC
// without it, then store the result and show the keys. The lock is let go in between so that key
// events do not wait for VLC's answer.
void KeyActions::fetchPlaylist(const VlcConnectionManager& inVlc, const Sink& inSink, bool inWantedElsewhere)
{
	{
		std::lock_guard<std::mutex> lock(mMutex);
		const bool wanted = inWantedElsewhere || showsPlaylistLocked();
		// A playlist is kept only while a control shows it: it may take megabytes a player.
		if (!wanted)
			return forgetPlaylist();
		const TimePoint now = mView->now();
		if (!mView->read([now](const Player& inPlayer) { return KeyRows::playlistDue(inPlayer, now); }))
			return;
	}
	VlcPlaylist playlist;
	VlcConnectionManager::Failure failure;
	const bool read = inVlc.readPlaylist(playlist, failure);
	mView->change([&](Player& ioPlayer) {
		// A failed read does not replace a playlist that is already there. With none there, the
		// result is stored even after a failure, so the optional has a value from then on.
		if (read || !ioPlayer.playlist)
			ioPlayer.playlist = std::move(playlist);
		// A read refused unsent (the plugin's memory budget was held by other players' reads)
		// is tried again with the next answer.
		ioPlayer.playlistStale = !read && failure.reason == VlcErrorReason::kNotSent;
		// The item and the time are recorded for a failed read as well, so they describe the last
		// attempt, not the last success.
		ioPlayer.playlistItem = ioPlayer.status.currentPlaylistId();
		ioPlayer.playlistReadAt = mView->now();
	});
	std::lock_guard<std::mutex> lock(mMutex);
	showAll(mView->now(), inSink);
}

void KeyActions::fetchArt(const VlcConnectionManager& inVlc, const Sink& inSink, const ArtDecode& inDecode)
{
	{
		// The lock covers only the search for a title key with cover art; the fetch below runs
		// without it, as in fetchPlaylist().
		std::lock_guard<std::mutex> lock(mMutex);
		const bool wanted = std::any_of(mKeys.begin(), mKeys.end(), [](const auto& entry) {
			return entry.second.action == kNowPlayingAction && entry.second.values.coverArt;
		});
		if (!wanted)
			return;
	}
	const std::string item = mView->read([](const Player& inPlayer) { return PlayerView::artItemOf(inPlayer.status); });
	// No id means that there is nothing to fetch now, so this can be called again for the same
	// item.
	const std::optional<int> itemId = mView->startArtFetch(item);
	if (!itemId)
		return;
	std::string bytes;
	nlohmann::json result;
	// Holds item and sink by value, since the decoder may call it after this method has returned;
	// this object must still exist then. The item goes back to finishArtFetch(), and when that
	// answers false nothing is shown. It locks mMutex, so it must not be called with that held.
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
	// The key is shown from inside one read(), so its picture, state and title come from the same
	// player state.
	mView->read([&](const Player& inPlayer) { showKeyWith(inPlayer, inContext, ioKey, inNow, inSink); });
}

void KeyActions::showKeyWith(const Player& inPlayer, const std::string& inContext, Key& ioKey, TimePoint inNow,
                             const Sink& inSink)
{
	const KeyRow* entry = findAction(ioKey.action);
	if (entry == nullptr)
		return;
	if (ioKey.action == kNowPlayingAction)
	{
		// Without options the plugin shows the title as it always has; a picture that the
		// cover art put there goes.
		std::optional<Image> image = PlayerView::ownPicture();
		// The plugin writes this key's title elsewhere then, so what the deck remembers of it is
		// dropped; once options are set again, the title is sent anew.
		if (!KeyRows::hasTitleOptions(ioKey))
			mDeck->forget(inContext, KeyCommand::Kind::Title);
		else if (ioKey.values.coverArt)
			image = artImage(inPlayer);
		// No image leaves the key's picture alone, while an image of empty text is sent and brings
		// back the manifest's picture.
		if (image)
			mDeck->show(KeyCommand{KeyCommand::Kind::Image, inContext, **image, 0, nullptr, *image}, inSink);
		if (!KeyRows::hasTitleOptions(ioKey))
			return;
	}
	// A row answers with no state or no title when it has none to show, and then nothing is sent
	// for that part; a state of 0 or an empty title is still a value.
	if (const KeyRow::State state = entry->state(inPlayer, ioKey))
		mDeck->show(KeyCommand{KeyCommand::Kind::State, inContext, "", *state, nullptr, nullptr}, inSink);
	if (const KeyRow::Title title = entry->title(inPlayer, ioKey, inNow))
		mDeck->show(KeyCommand{KeyCommand::Kind::Title, inContext, *title, 0, nullptr, nullptr}, inSink);
}
