#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>

#include "plugin/deck/OfflineImages.h"

class DeckOutput;
struct KeyRow;

// Shows on the keys whether VLC can be reached. Offline, every key takes its dimmed image,
// the keys whose row shows whether VLC plays (KeyRow::showsPlayState: play, play/pause) take
// state 0 and the keys whose row shows a value of VLC's (KeyRow::showsValue: title, time,
// mute's volume, speed, the tracks, the playlist item) an empty title, since what VLC last
// said no longer holds; the view of the player forgets its status meanwhile, so that no
// key counts on or shows an old value. Back online, every key that
// was dimmed gets the manifest's image again (setImage with no image); states and titles
// come with VLC's next status.
//
// A key that appears while VLC is away is dimmed at once. A key dimmed while it was out
// of sight gets its own image back when it appears again online.
//
//     OfflineLook look(OfflineImages::load(pluginFolder));
//     look.keyAppeared(deck, context, action, health.look() == ConnectionHealth::Look::Offline);
//     ...
//     look.show(deck, true);   // VLC went away
//     look.show(deck, false);  // VLC answers again
//
// Not synchronized: the owner guards it.
class OfflineLook
{
public:
	explicit OfflineLook(OfflineImages inImages);

	// The most dimmed keys it remembers, visible or not.
	static constexpr std::size_t kMaxRemembered = 4096;

	// Whether keys of the action show by their state that VLC plays (their row says).
	static bool showsPlayState(const std::string& inAction);

	void keyAppeared(DeckOutput& inDeck, const std::string& inContext, const std::string& inAction, bool inOffline);
	void keyDisappeared(const std::string& inContext, const std::string& inAction);

	// Sends the look to every visible key.
	void show(DeckOutput& inDeck, bool inOffline);

private:
	// A visible key: its action, and its row, looked up once as it appears (none for a dial).
	struct Visible
	{
		std::string action;
		const KeyRow* row;
	};

	void dim(DeckOutput& inDeck, const std::string& inContext, const Visible& inKey);
	void restore(DeckOutput& inDeck, const std::string& inContext);

	const OfflineImages mImages;
	// Every visible key, by context.
	std::map<std::string, Visible> mVisible;
	// The keys that carry their offline image, visible or not.
	std::set<std::string> mDimmed;
};
