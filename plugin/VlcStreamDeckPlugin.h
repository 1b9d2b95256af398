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
#include "plugin/ConnectionHealth.h"
#include "plugin/DeckOutput.h"
#include "plugin/KeyActions.h"
#include "plugin/OfflineImages.h"
#include "plugin/OfflineLook.h"
#include "plugin/PlayerView.h"
#include "plugin/SettingsBurst.h"
#include "plugin/WaitingPresses.h"

class ArtDecoder;
class CallBackTimer;
class DialController;
class KeyClock;
class VlcConnectionManager;
class VlcRequestWorker;

// The plugin object: it wires the table of controls (KeyActions' keys, DialController's dials),
// the view of the player they read, the connection's health and look, and handles the host's
// events: key actions, status polling and key display, global settings and connection feedback.
//
// Which thread runs what:
// - the event loop (the host connection's): every host event; it hands presses, dial turns and
//   settings refreshes to the request worker and never waits for VLC;
// - the request worker: those requests, one at a time in the order they came, and their answers;
// - the timer thread: the polls and their answers;
// - the key clock's thread: every second, the time keys, scrolling titles and seek strips;
// - the art decoder's thread: cover art made into key images, shown when ready.
// Answers from the worker and the timer reach the controls one at a time (mDeckMutex).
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
	static constexpr std::size_t kMaxControls = 2048;
	static constexpr std::size_t kMaxContextLength = 1024;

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

	// Key presses and settings refreshes reach VLC on a request worker of the plugin's own,
	// one after the other; this returns once every request handed to it so far has ended,
	// answered or dropped.
	void waitForVlcRequests();

private:
	using VlcRequest = std::function<bool(const VlcConnectionManager&, nlohmann::json&)>;

	struct VlcSettings
	{
		std::string host;
		std::string port;
		std::string password;
		bool operator==(const VlcSettings& inOther) const;
	};

	void sendKeyRequest(const std::string& inLabel, const VlcRequest& inRequest);
	bool callVlc(const VlcRequest& inRequest, nlohmann::json& outResponse);
	void requestStatusRefresh();
	void refreshStatus();
	void logMessage(const std::string& inMessage);
	// Keeps the messages for an inspector that opens; the open inspectors when the diagnosis
	// changed, else none.
	std::set<std::string> rememberMessages(const nlohmann::json& inState, const nlohmann::json& inDiagnosis);
	// Sends the look of mHealth to the keys; expects mDeckMutex held.
	void showLook();
	void pressKeyAction(const std::string& inAction, const std::string& inContext, const nlohmann::json& inPayload,
	                    int inTimes = 1);
	// After a command that changes the item or the play state: VLC answered with the status
	// from before it acted, so the status is asked for again shortly after, and once more if
	// VLC has not moved from inBefore yet. A press that waits meanwhile comes first; its answer
	// shows the change.
	void followPress(const std::pair<int, int>& inBefore);
	std::pair<int, int> itemAndState();
	KeyActions::Sink keySink();
	void postArtFetch(const std::string& inAction, const nlohmann::json& inPayload);
	// Asks for the current item's cover art when a title key wants it; the picture is decoded
	// off the request worker.
	void fetchArt();
	void wakeKeyClock();
	// Whether a control that appears now is followed; logs why not.
	bool follows(const std::string& inAction, const std::string& inContext);

	// Guards what the deck is shown and from what: the followed controls (the three sets), the
	// connection's health and look. Held while an answer is shown, so that answers reach the
	// controls whole and one at a time; never held during a VLC request.
	std::mutex mDeckMutex;
	// The keys whose state shows whether VLC plays (play and play/pause) and the title keys.
	std::set<std::string> mPlayContexts;
	std::set<std::string> mTitleContexts;
	std::set<std::string> mVisibleContexts;
	CallBackTimer* mTimer = nullptr;
	// What the plugin knows of the player, fed once per answer; the keys and dials read it.
	const std::shared_ptr<PlayerView> mPlayerView;
	// The one way out to the deck for what the controls show; it remembers what they show.
	const std::shared_ptr<DeckOutput> mDeck;
	// The keys beyond the eight basic ones, and the clock that moves their time displays and
	// the seek strips, which sleeps while no such key or strip is visible.
	KeyActions mKeyActions;
	std::unique_ptr<KeyClock> mKeyClock;
	std::unique_ptr<VlcRequestWorker> mRequestWorker;
	std::unique_ptr<ArtDecoder> mArtDecoder;
	// The volume and seek dials and their touch strips; shows every status, so it is fed
	// under mDeckMutex (and never takes that mutex itself).
	std::unique_ptr<DialController> mDials;
	std::atomic<VlcConnectionManager*> mVlcConnectionManager{nullptr};
	// Guarded by mDeckMutex, as is the look.
	ConnectionHealth mHealth;
	OfflineLook mLook;
	// The payloads of the last property-inspector state and diagnosis messages; null
	// before the first. Guarded by mMessagesMutex.
	std::mutex mMessagesMutex;
	nlohmann::json mLastStateMessage;
	nlohmann::json mLastDiagnosis;
	// The contexts whose property inspector is open.
	std::set<std::string> mOpenInspectors;
	// A status refresh waits on the request worker: another one adds nothing.
	std::atomic<bool> mRefreshQueued{false};
	// The settings last applied, and the open requests for them; on the event-loop thread only.
	VlcSettings mSettings;
	SettingsBurst mSettingsBurst;
	// The presses of keys that add up, waiting for their request.
	WaitingPresses mWaitingPresses;
};
