#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "host/ESDBasePlugin.h"
#include "player/VlcStatus.h"
#include "plugin/players/ConnectionFeedback.h"
#include "plugin/players/ConnectionHealth.h"
#include "plugin/deck/DeckOutput.h"
#include "plugin/deck/FollowedControls.h"
#include "plugin/deck/HeldKeys.h"
#include "plugin/players/GlobalSettings.h"
#include "plugin/deck/KeyActions.h"
#include "plugin/deck/OfflineImages.h"
#include "plugin/deck/OfflineLook.h"
#include "plugin/controls/PlayerView.h"
#include "plugin/players/StatusPolling.h"
#include "plugin/players/VlcAnswer.h"
#include "plugin/players/WaitingPresses.h"

class ArtDecoder;
class DialController;
class FurtherPlayers;
class KeyClock;
class VlcConnectionManager;
class VlcRequestWorker;

// The plugin object: it wires the table of controls (Controls, whose key rows KeyActions runs and
// whose dial rows DialController runs), the view of the player they read, the deck output, the followed
// controls, the connection's health, look and feedback, the status polling and the global
// settings, and handles the host's events. Those are the first player's; the controls whose
// "player" setting names a further VLC of the global settings are that player's (FurtherPlayers),
// which works alike on the players' own queues.
//
// Which thread runs what:
// - the event loop (the host connection's): every host event; it hands presses, dial turns and
//   settings refreshes to the request worker and never waits for VLC;
// - the request worker: those requests, one at a time in the order they came, their answers, and
//   the polls that follow a command that moves VLC;
// - the polling's timer thread: the polls and their answers;
// - the key clock's thread: every second, the time keys, scrolling titles and seek strips;
// - the art decoder's thread: cover art made into key images, shown when ready;
// - the further players' pool (RequestPool, four threads, started with the first further
//   player): each further player's requests, polls and cover art, one at a time a player.
// Answers from the worker and the timer reach the controls one at a time (mAnswersMutex).
class VlcStreamDeckPlugin : public ESDBasePlugin
{
public:
	// Polls VLC every 3000 milliseconds on a timer thread of its own.
	VlcStreamDeckPlugin();
	// Polls with the given pause in milliseconds between ticks; with no interval no
	// timer runs, and ticks happen only when the owner calls UpdateTimer().
	explicit VlcStreamDeckPlugin(std::optional<int> inPollInterval);
	// As above; while polling is paused after failures, VLC is probed at most once per
	// inProbeInterval milliseconds, and the keys' offline look uses these images.
	VlcStreamDeckPlugin(std::optional<int> inPollInterval, int inProbeInterval, OfflineImages inOfflineImages);
	// As above, with the clock that every control's time comes from (the time keys, the strips,
	// the connection's health): a test's own, so that no test waits real seconds.
	VlcStreamDeckPlugin(std::optional<int> inPollInterval, int inProbeInterval, OfflineImages inOfflineImages,
	                    PlayerView::Now inNow);
	virtual ~VlcStreamDeckPlugin();

	// The most keys and dials the plugin follows at once, and the longest context it follows.
	// A control beyond either gets a log line and nothing else: no display, no requests of its
	// own (a press of a basic key, which needs nothing of its control, still reaches VLC).
	static constexpr std::size_t kMaxControls = FollowedControls::kMaxControls;
	static constexpr std::size_t kMaxContextLength = FollowedControls::kMaxContextLength;

	void KeyDownForAction(const std::string& inAction, const std::string& inContext,
	                      const nlohmann::json& inPayload, const std::string& inDeviceID) override;
	void KeyUpForAction(const std::string& inAction, const std::string& inContext,
	                    const nlohmann::json& inPayload, const std::string& inDeviceID) override;
	void WillAppearForAction(const std::string& inAction, const std::string& inContext,
	                         const nlohmann::json& inPayload, const std::string& inDeviceID) override;
	void WillDisappearForAction(const std::string& inAction, const std::string& inContext,
	                            const nlohmann::json& inPayload, const std::string& inDeviceID) override;
	void DeviceDidConnect(const std::string& inDeviceID, const nlohmann::json& inDeviceInfo) override;
	void DeviceDidDisconnect(const std::string& inDeviceID) override;
	void SendToPlugin(const std::string& inAction, const std::string& inContext,
	                  const nlohmann::json& inPayload, const std::string& inDeviceID) override;
	void DidReceiveGlobalSettings(const nlohmann::json& inPayload) override;
	// VLC started (the only application the plugin monitors): asks for its status at once.
	void ApplicationDidLaunchForApp(const std::string& inApplication) override;
	// VLC ended: the keys take their offline look at once.
	void ApplicationDidTerminateForApp(const std::string& inApplication) override;
	void SystemDidWakeUp() override;
	// Shows the opened property inspector the last state and diagnosis messages sent, if any.
	// The diagnosis goes to the open inspectors alone, when it changes.
	void PropertyInspectorDidAppear(const std::string& inAction, const std::string& inContext,
	                                const std::string& inDeviceID) override;
	void PropertyInspectorDidDisappear(const std::string& inAction, const std::string& inContext,
	                                   const std::string& inDeviceID) override;
	// The dials of a Stream Deck +: handed to the dial controller.
	void DialRotateForAction(const std::string& inAction, const std::string& inContext,
	                         const nlohmann::json& inPayload, const std::string& inDeviceID) override;
	void DialDownForAction(const std::string& inAction, const std::string& inContext,
	                       const nlohmann::json& inPayload, const std::string& inDeviceID) override;
	void TouchTapForAction(const std::string& inAction, const std::string& inContext,
	                       const nlohmann::json& inPayload, const std::string& inDeviceID) override;
	void DidReceiveSettingsForAction(const std::string& inAction, const std::string& inContext,
	                                 const nlohmann::json& inPayload, const std::string& inDeviceID) override;

	void keyPressedPlay(const nlohmann::json& inPayload);
	void keyPressedPause(const nlohmann::json& inPayload);
	void keyPressedPlayPause(const nlohmann::json& inPayload);
	void keyPressedNext(const nlohmann::json& inPayload);
	void keyPressedPrevious(const nlohmann::json& inPayload);
	void keyPressedVolumeUp(const nlohmann::json& inPayload);
	void keyPressedVolumeDown(const nlohmann::json& inPayload);

	void UpdateTimer();
	// Polls: asks VLC for its status (when a password is set) and shows the answer.
	void updateVlcStatus();
	// Displays: puts a status document on the visible play and title keys, asking nothing.
	void updateVlcStatus(const nlohmann::json& inPayload);
	void processVlcResponse(const std::string& inLabel, bool inSuccess, const nlohmann::json& inResponse);
	// Moves the keys and strips whose display follows the time (the time keys and the seek
	// strips count on between polls); asks VLC nothing. The plugin's own clock calls it every
	// second.
	void updateKeyClock();
	// Runs what the keys held down are due to do by now (HeldKeys: a hold action, a repeat);
	// a clock of its own calls it every 50 milliseconds while a key is held.
	void updateHeldKeys();

	// Key presses and settings refreshes reach VLC on a request worker of the plugin's own,
	// one after the other (those of a further player on that player's queue); this returns
	// once every request handed over so far has ended, answered or dropped.
	void waitForVlcRequests();

private:
	using VlcRequest = std::function<bool(const VlcConnectionManager&, nlohmann::json&)>;

	// On the request worker: asks VLC and answers; whether VLC took the request.
	bool sendKeyRequest(const std::string& inLabel, const VlcRequest& inRequest);
	// Whether a tick of the polling asks VLC now.
	bool pollDue();
	// An answer: the keys' look and display, then the settings pages' feedback.
	void answered(const std::string& inLabel, const VlcAnswer& inAnswer);
	// Feeds the player's view with a status and shows it on every control.
	void showStatus(const VlcStatus& inStatus);
	void logMessage(const std::string& inMessage);
	// Sends the look of mHealth to the keys; expects mAnswersMutex held.
	void showLook();
	// A key's press as its key-down makes it, on its player's queue.
	void keyDown(const HeldKeys::Press& inPress);
	void pressKeyAction(const std::string& inAction, const std::string& inContext, const nlohmann::json& inPayload,
	                    int inTimes = 1);
	void postArtFetch(const std::string& inAction, const nlohmann::json& inSettings);
	// A control of the first player appears or goes (as it appears on inDeviceID, or moves to or
	// from a further player: no device).
	void appearAtFirst(const std::string& inAction, const std::string& inContext, const nlohmann::json& inSettings,
	                   const std::string& inDeviceID);
	// Asks the host for the global settings while no password is known.
	void askForSettings(const std::string& inDeviceID);
	void disappearAtFirst(const std::string& inAction, const std::string& inContext);
	// Asks for the current item's cover art when a title key wants it; the picture is decoded
	// off the request worker.
	void fetchArt();
	// The playlist for the keys that show it, when it may have changed.
	void fetchPlaylist();
	void wakeKeyClock();
	// Whether a control that appears now is followed; logs why not.
	bool follows(const std::string& inAction, const std::string& inContext);

	// Held while an answer is shown, so that answers reach the controls whole and one at a
	// time; guards the connection's health and look. Never held during a VLC request; taken
	// before the locks of the pieces below, never after them.
	std::mutex mAnswersMutex;
	// The controls the plugin follows: the visible ones, the play keys and the title keys.
	FollowedControls mFollowed;
	// What the plugin knows of the player, fed once per answer; the keys and dials read it.
	const std::shared_ptr<PlayerView> mPlayerView;
	// The one way out to the deck for what the controls show; it remembers what they show.
	const std::shared_ptr<DeckOutput> mDeck;
	// The keys' rows, and the clock that moves their time displays and the seek strips, which
	// sleeps while no such key or strip is visible.
	KeyActions mKeyActions;
	std::unique_ptr<KeyClock> mKeyClock;
	// The keys held down that act when held, and the clock that runs them while one is down.
	HeldKeys mHeldKeys;
	std::unique_ptr<KeyClock> mHeldClock;
	std::unique_ptr<VlcRequestWorker> mRequestWorker;
	std::unique_ptr<ArtDecoder> mArtDecoder;
	// The volume and seek dials and their touch strips; shows every status, so it is fed
	// under mAnswersMutex (and never takes that mutex itself).
	std::unique_ptr<DialController> mDials;
	std::atomic<VlcConnectionManager*> mVlcConnectionManager{nullptr};
	// The state and diagnosis messages for the settings pages.
	ConnectionFeedback mFeedback;
	// Guarded by mAnswersMutex.
	ConnectionHealth mHealth;
	OfflineLook mLook;
	// The polls and the status refresh; made once the rest is, stopped first.
	std::unique_ptr<StatusPolling> mPolling;
	// The settings last applied, and the open requests for them; on the event-loop thread only.
	GlobalSettings mGlobalSettings;
	// The presses of keys that add up, waiting for their request.
	WaitingPresses mWaitingPresses;
	// The players beyond the first, and which player each control uses; stopped first.
	std::unique_ptr<FurtherPlayers> mFurther;
};
