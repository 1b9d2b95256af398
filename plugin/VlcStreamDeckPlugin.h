#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "host/ESDBasePlugin.h"
#include "player/VlcConnectionManager.h"
#include "plugin/controls/PlayerView.h"
#include "plugin/deck/DeckOutput.h"
#include "plugin/deck/FollowedControls.h"
#include "plugin/deck/HeldKeys.h"
#include "plugin/deck/OfflineImages.h"
#include "plugin/players/PlayerQueue.h"
#include "plugin/players/StatusPolling.h"
#include "plugin/players/WaitingPresses.h"
#include "plugin/setup/VlcSetup.h"

class ArtDecoder;
class KeyClock;
class PlayerControls;
class Players;

// The plugin object: it routes the host's events to the players and their controls and owns the
// timers (the polling, the clock of the time keys). Every player, the first (the global settings'
// top-level members) as each further one, is an entry of one list (Players) with the same parts:
// its client, its queue, its health, view, feedback and controls; a control uses the player its
// "player" setting names, or the first.
//
// Which thread runs what:
// - the event loop (the host connection's): every host event; it hands presses, dial turns and
//   settings refreshes to the players' queues and never waits for VLC;
// - each player's queue (a thread of the RequestPool, one for every player with work): that
//   player's presses, polls, follow-up polls and cover art fetches, one at a time in the order
//   they came, and their answers;
// - the polling's timer thread: every 3 seconds, hands each player whose poll is due a poll;
// - the key clock's thread: every second, the time keys, scrolling titles and seek strips;
// - the art decoder's thread: cover art made into key images, one at a time, shown when ready.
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
	// As above, with the way the players' queues pause before a follow-up poll (100 and then
	// 200 milliseconds after a command that moves the player): a test's own, that waits no
	// real time.
	VlcStreamDeckPlugin(std::optional<int> inPollInterval, int inProbeInterval, OfflineImages inOfflineImages,
	                    PlayerView::Now inNow, PlayerQueue::Pauser inPause);

	// A press that has waited this long for its turn is dropped: replayed later it would act
	// on a player that the user has given up on, or that has moved on by itself.
	static constexpr std::chrono::milliseconds kMaxRequestWait{2000};
	// How long the plugin waits for VLC, each wait the plugin's own unless a test gives a
	// shorter one, so that no test waits out real seconds for a VLC that never answers.
	struct Waits
	{
		// How the players' queues pause before a follow-up poll (a real wait when empty).
		PlayerQueue::Pauser pause = nullptr;
		// The time limit of every exchange of the players' clients with their VLCs.
		std::chrono::milliseconds exchangeTimeLimit = VlcConnectionManager::kExchangeTimeLimit;
		// How long a press may wait for its turn before it is dropped.
		std::chrono::milliseconds maxRequestWait = kMaxRequestWait;
	};
	// As above, with every wait for VLC given.
	VlcStreamDeckPlugin(std::optional<int> inPollInterval, int inProbeInterval, OfflineImages inOfflineImages,
	                    PlayerView::Now inNow, Waits inWaits);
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
	// The settings page's press of "Set up VLC on this computer" (VlcSetup).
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

	// The basic keys' handlers, for the first player: each the press of its row, answered as
	// every key request is, on the calling thread (it waits for VLC).
	void keyPressedPlay(const nlohmann::json& inPayload);
	void keyPressedPause(const nlohmann::json& inPayload);
	void keyPressedPlayPause(const nlohmann::json& inPayload);
	void keyPressedNext(const nlohmann::json& inPayload);
	void keyPressedPrevious(const nlohmann::json& inPayload);
	void keyPressedVolumeUp(const nlohmann::json& inPayload);
	void keyPressedVolumeDown(const nlohmann::json& inPayload);

	// A tick of the polling: every player whose poll is due gets one on its queue.
	void UpdateTimer();
	// Polls the first player now, on the calling thread (when a password is set), and shows the
	// answer.
	void updateVlcStatus();
	// Displays: puts a status document on the first player's controls, asking nothing.
	void updateVlcStatus(const nlohmann::json& inPayload);
	// An answer of the first player's VLC, shown as every answer is.
	void processVlcResponse(const std::string& inLabel, bool inSuccess, const nlohmann::json& inResponse);
	// Moves the keys and strips whose display follows the time (the time keys and the seek
	// strips count on between polls); asks VLC nothing. The plugin's own clock calls it every
	// second.
	void updateKeyClock();
	// Runs what the keys held down are due to do by now (HeldKeys: a hold action, a repeat);
	// a clock of its own calls it every 50 milliseconds while a key is held.
	void updateHeldKeys();

	// Key presses and settings refreshes reach VLC on the players' queues; this returns once
	// every request handed over so far has ended, answered or dropped, and its art is shown.
	void waitForVlcRequests();

private:
	void logMessage(const std::string& inMessage);
	// Asks the host for the global settings while the first player has no password.
	void askForSettings(const std::string& inDeviceID);
	void wakeKeyClock();
	// A key's press as its key-down makes it (HeldKeys), to its player's controls.
	void keyDown(const HeldKeys::Press& inPress);
	// The controls of the player that a control's event goes to (Players::controlsOf).
	std::shared_ptr<PlayerControls> playersControls(const std::string& inContext, const nlohmann::json& inPayload) const;
	// Whether a control that appears now is followed; logs why not.
	bool follows(const std::string& inAction, const std::string& inContext);

	// The one way out to the deck for what the controls show; it remembers what they show.
	const std::shared_ptr<DeckOutput> mDeck;
	const PlayerView::Now mNow;
	// The presses of keys that add up, waiting for their request.
	WaitingPresses mWaitingPresses;
	// The settings page's button that sets VLC up on this computer; pressed on the event-loop
	// thread, asked by the players' diagnoses whether VLC runs here. It outlives the players.
	VlcSetup mVlcSetup;
	std::unique_ptr<ArtDecoder> mArtDecoder;
	// Every player and its controls; stopped before the art decoder.
	std::unique_ptr<Players> mPlayers;
	// The clock that moves the time displays and the seek strips, which sleeps while no such
	// key or strip is visible.
	std::unique_ptr<KeyClock> mKeyClock;
	// The keys held down that act when held, and the clock that runs them while one is down.
	HeldKeys mHeldKeys;
	std::unique_ptr<KeyClock> mHeldClock;
	// The polls; made once the rest is, stopped first.
	std::unique_ptr<StatusPolling> mPolling;
};
