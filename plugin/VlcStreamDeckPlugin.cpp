#include "plugin/VlcStreamDeckPlugin.h"

#include <chrono>
#include <utility>

#include "common/EPLJSONUtils.h"
#include "host/ESDConnectionManager.h"
#include "host/ESDUtilities.h"
#include "player/VlcStatus.h"
#include "player/VlcStatusReader.h"
#include "plugin/controls/ControlSettings.h"
#include "plugin/controls/Controls.h"
#include "plugin/deck/ArtDecoder.h"
#include "plugin/deck/KeyClock.h"
#include "plugin/players/Players.h"
#include "plugin/players/VlcAnswer.h"

namespace
{
const int kPollInterval = 3000;  // milliseconds between the end of a tick and the next
// While polling is paused, the least time in milliseconds from a failed status request to
// the next probe. The probe comes with the first tick after it, so at most 10 seconds
// pass between two probes, and VLC answering again shows on the keys within that time.
const int kProbeInterval = 7000;
const int kKeyClockInterval = 1000;  // milliseconds between two moves of the time keys and seek strips
// Milliseconds between two looks at the keys held down: a hold acts within this of its time.
const int kHeldClockInterval = 50;

// Requests that may wait for VLC behind the one in progress, a bound for memory alone (presses
// of a key that adds up wait as one); more are dropped, with a log line.
const std::size_t kMaxPendingRequests = 256;

// "2 seconds", or "100 milliseconds" for a wait that is not a whole number of seconds.
std::string waitText(std::chrono::milliseconds inWait)
{
	const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(inWait);
	if (seconds == inWait)
		return std::to_string(seconds.count()) + (seconds.count() == 1 ? " second" : " seconds");
	return std::to_string(inWait.count()) + (inWait.count() == 1 ? " millisecond" : " milliseconds");
}

std::string dropReason(PlayerQueue::Drop inReason, std::chrono::milliseconds inMaxWait)
{
	return inReason == PlayerQueue::Drop::QueueFull
	           ? std::to_string(kMaxPendingRequests) + " requests before it still wait for VLC"
	           : "it waited more than " + waitText(inMaxWait) + " for VLC";
}
}

VlcStreamDeckPlugin::VlcStreamDeckPlugin() : VlcStreamDeckPlugin(std::optional<int>(kPollInterval))
{
}

VlcStreamDeckPlugin::VlcStreamDeckPlugin(std::optional<int> inPollInterval)
    : VlcStreamDeckPlugin(inPollInterval, kProbeInterval, OfflineImages::load(ESDUtilities::GetPluginPath()))
{
}

VlcStreamDeckPlugin::VlcStreamDeckPlugin(std::optional<int> inPollInterval, int inProbeInterval,
                                         OfflineImages inOfflineImages)
    : VlcStreamDeckPlugin(inPollInterval, inProbeInterval, std::move(inOfflineImages), &std::chrono::steady_clock::now)
{
}

VlcStreamDeckPlugin::VlcStreamDeckPlugin(std::optional<int> inPollInterval, int inProbeInterval,
                                         OfflineImages inOfflineImages, PlayerView::Now inNow)
    : VlcStreamDeckPlugin(inPollInterval, inProbeInterval, std::move(inOfflineImages), std::move(inNow), nullptr)
{
}

VlcStreamDeckPlugin::VlcStreamDeckPlugin(std::optional<int> inPollInterval, int inProbeInterval,
                                         OfflineImages inOfflineImages, PlayerView::Now inNow,
                                         PlayerQueue::Pauser inPause)
    : VlcStreamDeckPlugin(inPollInterval, inProbeInterval, std::move(inOfflineImages), std::move(inNow),
                          Waits{std::move(inPause)})
{
}

VlcStreamDeckPlugin::VlcStreamDeckPlugin(std::optional<int> inPollInterval, int inProbeInterval,
                                         OfflineImages inOfflineImages, PlayerView::Now inNow, Waits inWaits)
    : mDeck(std::make_shared<DeckOutput>([this]() { return GetConnectionManager(); })), mNow(std::move(inNow)),
      mVlcSetup({[this]() { return GetConnectionManager(); },
                 [this](const nlohmann::json& inPayload) { DidReceiveGlobalSettings(inPayload); }, {}})
{
	const DeckOutput::Connection connection = [this]() { return GetConnectionManager(); };
	mArtDecoder = std::make_unique<ArtDecoder>([this]() { mPlayers->wakeQueues(); });
	mPlayers = std::make_unique<Players>(
	    PlayerControls::Shared{mDeck, connection, std::move(inOfflineImages), &mWaitingPresses, mArtDecoder.get()},
	    VlcPlayer::Setup{std::chrono::milliseconds(inProbeInterval), connection,
	                     [this, maxWait = inWaits.maxRequestWait](const std::string& inLabel,
	                                                              PlayerQueue::Drop inReason) {
		                     mPlayers->dropped(inLabel);
		                     logMessage(inLabel + " dropped: " + dropReason(inReason, maxWait));
	                     },
	                     kMaxPendingRequests, inWaits.maxRequestWait, mNow, std::move(inWaits.pause),
	                     inWaits.exchangeTimeLimit, [this]() { return mVlcSetup.vlcRuns(); }});
	mPolling = std::make_unique<StatusPolling>(StatusPolling::Hooks{[this]() {
		if (GetConnectionManager() != nullptr)
			mPlayers->poll(mNow());
	}});
	mPolling->start(inPollInterval);
	if (inPollInterval)
	{
		mKeyClock = std::make_unique<KeyClock>(
		    std::chrono::milliseconds(kKeyClockInterval), [this]() { return mPlayers->ticks(); },
		    [this]() { updateKeyClock(); });
		mHeldClock = std::make_unique<KeyClock>(std::chrono::milliseconds(kHeldClockInterval),
		                                        [this]() { return mHeldKeys.holding(); }, [this]() { updateHeldKeys(); });
	}
}

VlcStreamDeckPlugin::~VlcStreamDeckPlugin()
{
	mPolling->stop();
	mKeyClock.reset();
	mHeldClock.reset();
	// The requests in flight end first; they use the deck output and the art decoder.
	mPlayers->stop();
	mArtDecoder->stop();
}

// ---------------------------------------------------------------------------------------
// Events from the Stream Deck application, all on the event-loop thread.

void VlcStreamDeckPlugin::KeyDownForAction(const std::string& inAction, const std::string& inContext,
                                           const nlohmann::json& inPayload, const std::string& /*inDeviceID*/)
{
	logMessage("key pressed: " + inAction);
	for (const HeldKeys::Press& press : mHeldKeys.down(inAction, inContext, inPayload, mNow()))
		keyDown(press);
	if (mHeldClock && mHeldKeys.holding())
		mHeldClock->wake();
}

void VlcStreamDeckPlugin::KeyUpForAction(const std::string& /*inAction*/, const std::string& inContext,
                                         const nlohmann::json& /*inPayload*/, const std::string& /*inDeviceID*/)
{
	// A key that acts when held acts now if it was released before its time.
	for (const HeldKeys::Press& press : mHeldKeys.up(inContext, mNow()))
		keyDown(press);
}

void VlcStreamDeckPlugin::updateHeldKeys()
{
	for (const HeldKeys::Press& press : mHeldKeys.due(mNow()))
		keyDown(press);
}

void VlcStreamDeckPlugin::keyDown(const HeldKeys::Press& inPress)
{
	if (inPress.held)
		logMessage("key held: " + inPress.action);
	const std::shared_ptr<PlayerControls> controls = playersControls(inPress.context, inPress.payload);
	controls->keyDown(inPress.action, inPress.context, inPress.payload, inPress.times);
}

void VlcStreamDeckPlugin::WillAppearForAction(const std::string& inAction, const std::string& inContext,
                                              const nlohmann::json& inPayload, const std::string& inDeviceID)
{
	logMessage("will appear for action: " + inAction);
	if (!follows(inAction, inContext))
		return;
	// Every control that appears asks, with or without a device; one that moves between players
	// does not come this way and asks nothing.
	mPlayers->appear(inAction, inContext, EPLJSONUtils::GetMemberByName(inPayload, "settings"), mNow(),
	                 [this, &inDeviceID]() { askForSettings(inDeviceID); });
	wakeKeyClock();
}

void VlcStreamDeckPlugin::askForSettings(const std::string& inDeviceID)
{
	ESDConnectionManager* connection = GetConnectionManager();
	if (connection == nullptr || mPlayers->front()->vlc().hasPasswordSet())
		return;
	connection->RequestGlobalSettings(inDeviceID);
	mPlayers->askedForSettings(mNow());
}

void VlcStreamDeckPlugin::WillDisappearForAction(const std::string& inAction, const std::string& inContext,
                                                 const nlohmann::json& /*inPayload*/,
                                                 const std::string& /*inDeviceID*/)
{
	mHeldKeys.forget(inContext);
	mPlayers->disappear(inAction, inContext);
}

void VlcStreamDeckPlugin::DeviceDidConnect(const std::string& inDeviceID, const nlohmann::json& /*inDeviceInfo*/)
{
	logMessage("device did connect: " + inDeviceID);
}

void VlcStreamDeckPlugin::DeviceDidDisconnect(const std::string& /*inDeviceID*/)
{
	// Dropped: the plugin keeps nothing by device.
}

void VlcStreamDeckPlugin::SendToPlugin(const std::string& /*inAction*/, const std::string& inContext,
                                       const nlohmann::json& inPayload, const std::string& /*inDeviceID*/)
{
	// Anything else is dropped: the settings pages' settings come with the host's events.
	if (VlcSetup::isPress(inPayload))
		mVlcSetup.press(inContext, inPayload);
}

void VlcStreamDeckPlugin::DidReceiveGlobalSettings(const nlohmann::json& inPayload)
{
	logMessage("received global settings");
	mVlcSetup.settingsArrived(inPayload);
	std::vector<std::string> dropped;
	const std::vector<PlayerSettings> players =
	    PlayerSettings::readAll(EPLJSONUtils::GetMemberByName(inPayload, "settings"), dropped);
	for (const std::string& line : dropped)
		logMessage(line);
	mPlayers->apply(players, mNow());
	wakeKeyClock();
}

void VlcStreamDeckPlugin::ApplicationDidLaunchForApp(const std::string& /*inApplication*/)
{
	logMessage("VLC started");
	mVlcSetup.vlcRuns(true);
	mPlayers->vlcStarted();
}

void VlcStreamDeckPlugin::ApplicationDidTerminateForApp(const std::string& /*inApplication*/)
{
	logMessage("VLC ended");
	mVlcSetup.vlcRuns(false);
	mPlayers->vlcEnded();
}

void VlcStreamDeckPlugin::SystemDidWakeUp()
{
	logMessage("system woke up");
	mPlayers->resume();
}

void VlcStreamDeckPlugin::DialRotateForAction(const std::string& inAction, const std::string& inContext,
                                              const nlohmann::json& inPayload, const std::string& /*inDeviceID*/)
{
	playersControls(inContext, inPayload)->rotate(inAction, inContext, inPayload);
}

void VlcStreamDeckPlugin::DialDownForAction(const std::string& inAction, const std::string& inContext,
                                            const nlohmann::json& inPayload, const std::string& /*inDeviceID*/)
{
	playersControls(inContext, inPayload)->dialDown(inAction, inContext);
}

void VlcStreamDeckPlugin::TouchTapForAction(const std::string& inAction, const std::string& inContext,
                                            const nlohmann::json& inPayload, const std::string& /*inDeviceID*/)
{
	playersControls(inContext, inPayload)->tap(inAction, inContext);
}

void VlcStreamDeckPlugin::PropertyInspectorDidAppear(const std::string& /*inAction*/, const std::string& inContext,
                                                     const std::string& /*inDeviceID*/)
{
	mPlayers->inspectorOpened(inContext);
}

void VlcStreamDeckPlugin::PropertyInspectorDidDisappear(const std::string& /*inAction*/,
                                                        const std::string& inContext,
                                                        const std::string& /*inDeviceID*/)
{
	mPlayers->inspectorClosed(inContext);
}

void VlcStreamDeckPlugin::DidReceiveSettingsForAction(const std::string& inAction, const std::string& inContext,
                                                      const nlohmann::json& inPayload,
                                                      const std::string& /*inDeviceID*/)
{
	mPlayers->changeSettings(inAction, inContext, EPLJSONUtils::GetMemberByName(inPayload, "settings"), mNow());
	wakeKeyClock();
}

// ---------------------------------------------------------------------------------------
// The first player's basic keys, called directly.

void VlcStreamDeckPlugin::keyPressedPlay(const nlohmann::json& inPayload)
{
	mPlayers->controlsOf("")->press(ControlIds::kPlay, "", inPayload, 1);
}

void VlcStreamDeckPlugin::keyPressedPause(const nlohmann::json& inPayload)
{
	mPlayers->controlsOf("")->press(ControlIds::kPause, "", inPayload, 1);
}

void VlcStreamDeckPlugin::keyPressedPlayPause(const nlohmann::json& inPayload)
{
	mPlayers->controlsOf("")->press(ControlIds::kPlayPause, "", inPayload, 1);
}

void VlcStreamDeckPlugin::keyPressedNext(const nlohmann::json& inPayload)
{
	mPlayers->controlsOf("")->press(ControlIds::kNext, "", inPayload, 1);
}

void VlcStreamDeckPlugin::keyPressedPrevious(const nlohmann::json& inPayload)
{
	mPlayers->controlsOf("")->press(ControlIds::kPrevious, "", inPayload, 1);
}

void VlcStreamDeckPlugin::keyPressedVolumeUp(const nlohmann::json& inPayload)
{
	mPlayers->controlsOf("")->press(ControlIds::kVolumeUp, "", inPayload, 1);
}

void VlcStreamDeckPlugin::keyPressedVolumeDown(const nlohmann::json& inPayload)
{
	mPlayers->controlsOf("")->press(ControlIds::kVolumeDown, "", inPayload, 1);
}

// ---------------------------------------------------------------------------------------
// The timers, and the first player's answers made directly.

void VlcStreamDeckPlugin::UpdateTimer()
{
	mPolling->tick();
}

void VlcStreamDeckPlugin::updateVlcStatus()
{
	mPlayers->controlsOf("")->pollNow();
}

void VlcStreamDeckPlugin::updateVlcStatus(const nlohmann::json& inPayload)
{
	mPlayers->controlsOf("")->showStatus(VlcStatus(VlcStatusReader::Select(inPayload)));
}

void VlcStreamDeckPlugin::processVlcResponse(const std::string& inLabel, bool inSuccess,
                                             const nlohmann::json& inResponse)
{
	mPlayers->controlsOf("")->answered(inLabel, VlcAnswer::of(inSuccess, inResponse), false);
}

void VlcStreamDeckPlugin::updateKeyClock()
{
	// Runs on the clock's thread, where an escaping error would end the process.
	try
	{
		mPlayers->tick(mNow());
	}
	catch (...)
	{
		// A command that could not be sent: the next second tries again.
	}
}

void VlcStreamDeckPlugin::waitForVlcRequests()
{
	mPlayers->waitUntilIdle();
	mArtDecoder->waitUntilIdle();
}

// ---------------------------------------------------------------------------------------
// Helpers.

std::shared_ptr<PlayerControls> VlcStreamDeckPlugin::playersControls(const std::string& inContext,
                                                                     const nlohmann::json& inPayload) const
{
	return mPlayers->controlsOf(inContext,
	                            ControlSettings::player(EPLJSONUtils::GetMemberByName(inPayload, "settings")));
}

bool VlcStreamDeckPlugin::follows(const std::string& inAction, const std::string& inContext)
{
	const std::string refusal = mPlayers->refusal(inAction, inContext);
	if (!refusal.empty())
		logMessage("not followed: " + refusal);
	return refusal.empty();
}

// A key or dial that moves with time may have appeared, or a title key may scroll now.
void VlcStreamDeckPlugin::wakeKeyClock()
{
	if (mKeyClock)
		mKeyClock->wake();
}

void VlcStreamDeckPlugin::logMessage(const std::string& inMessage)
{
	ESDConnectionManager* connection = GetConnectionManager();
	if (connection != nullptr)
		connection->LogMessage(inMessage);
}
