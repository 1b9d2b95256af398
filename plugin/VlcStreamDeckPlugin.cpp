#include "plugin/VlcStreamDeckPlugin.h"

#include <chrono>
#include <utility>

#include "plugin/deck/ArtDecoder.h"
#include "plugin/controls/Controls.h"
#include "plugin/deck/DialController.h"
#include "plugin/players/FurtherPlayers.h"
#include "plugin/deck/KeyClock.h"
#include "plugin/deck/OfflineImages.h"
#include "plugin/players/VlcRequestWorker.h"
#include "common/EPLJSONUtils.h"
#include "host/ESDConnectionManager.h"
#include "host/ESDUtilities.h"
#include "player/VlcConnectionManager.h"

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
// A press that has waited this long for its turn is dropped: replayed later it would act
// on a player that the user has given up on, or that has moved on by itself.
const std::chrono::seconds kMaxRequestWait{2};

const char* const kTitleAction = ControlIds::kTitle;
std::string dropReason(bool inQueueFull)
{
	return inQueueFull ? std::to_string(kMaxPendingRequests) + " requests before it still wait for VLC"
	                   : "it waited more than " + std::to_string(kMaxRequestWait.count()) + " seconds for VLC";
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
    : mPlayerView(std::make_shared<PlayerView>(std::move(inNow))),
      mDeck(std::make_shared<DeckOutput>([this]() { return GetConnectionManager(); })),
      mKeyActions(mPlayerView, mDeck), mFeedback([this]() { return GetConnectionManager(); }),
      mHealth(std::chrono::milliseconds(inProbeInterval)), mLook(inOfflineImages)
{
	mFurther = std::make_unique<FurtherPlayers>(
	    PlayerControls::Shared{mDeck, [this]() { return GetConnectionManager(); }, std::move(inOfflineImages),
	                           &mWaitingPresses},
	    VlcPlayer::Setup{std::chrono::milliseconds(inProbeInterval), [this]() { return GetConnectionManager(); },
	                     [this](const std::string& inLabel, PlayerQueue::Drop inReason) {
		                     mFurther->dropped(inLabel);
		                     logMessage(inLabel + " dropped: " + dropReason(inReason == PlayerQueue::Drop::QueueFull));
	                     },
	                     kMaxPendingRequests, kMaxRequestWait, [this]() { return mPlayerView->now(); }},
	    FurtherPlayers::First{[this](const std::string& inAction, const std::string& inContext,
	                                 const nlohmann::json& inSettings) { appearAtFirst(inAction, inContext, inSettings, ""); },
	                          [this](const std::string& inAction, const std::string& inContext) {
		                          disappearAtFirst(inAction, inContext);
	                          },
	                          [this](const std::string& inContext, bool inOpen) {
		                          if (inOpen)
			                          mFeedback.opened(inContext);
		                          else
			                          mFeedback.closed(inContext);
	                          }});
	mRequestWorker = std::make_unique<VlcRequestWorker>(
	    kMaxPendingRequests, kMaxRequestWait, [this](const std::string& inLabel, VlcRequestWorker::Drop inReason) {
		    mPolling->dropped(inLabel);
		    mWaitingPresses.take(inLabel);
		    mDials->forgetDropped(inLabel);
		    logMessage(inLabel + " dropped: " + dropReason(inReason == VlcRequestWorker::Drop::QueueFull));
	    });
	mArtDecoder = std::make_unique<ArtDecoder>([this]() { mRequestWorker->wake(); });
	mDials = std::make_unique<DialController>(DialController::Hooks{
	    [this](const std::string& inLabel, std::function<void()> inJob) {
		    return mRequestWorker->post(inLabel, std::move(inJob));
	    },
	    [this](const std::string& inLabel, const VlcRequest& inRequest) { sendKeyRequest(inLabel, inRequest); }},
	    mPlayerView, mDeck);
	mPolling = std::make_unique<StatusPolling>(StatusPolling::Hooks{
	    [this]() { return pollDue(); }, [this]() { updateVlcStatus(); },
	    [this](const std::string& inLabel, std::function<void()> inJob) {
		    return mRequestWorker->post(inLabel, std::move(inJob));
	    },
	    [this]() {
		    if (GetConnectionManager() != nullptr)
			    mFurther->poll(mPlayerView->now());
	    }});
	mVlcConnectionManager.store(new VlcConnectionManager(), std::memory_order_release);
	mPolling->start(inPollInterval);
	if (inPollInterval)
	{
		mKeyClock = std::make_unique<KeyClock>(
		    std::chrono::milliseconds(kKeyClockInterval),
		    [this]() { return mKeyActions.ticks() || mDials->hasDials() || mFurther->ticks(); },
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
	// The further players' requests in flight end first; they use the deck output.
	mFurther->stop();
	// Lets the request in progress end; it still uses the VLC client and the dials.
	mRequestWorker->stop();
	mArtDecoder->stop();
	mDials.reset();
	delete mVlcConnectionManager.exchange(nullptr, std::memory_order_acq_rel);
}

// ---------------------------------------------------------------------------------------
// Events from the Stream Deck application, all on the event-loop thread.

void VlcStreamDeckPlugin::KeyDownForAction(const std::string& inAction, const std::string& inContext,
                                           const nlohmann::json& inPayload, const std::string& /*inDeviceID*/)
{
	logMessage("key pressed: " + inAction);
	for (const HeldKeys::Press& press : mHeldKeys.down(inAction, inContext, inPayload, mPlayerView->now()))
		keyDown(press);
	if (mHeldClock && mHeldKeys.holding())
		mHeldClock->wake();
}

void VlcStreamDeckPlugin::keyDown(const HeldKeys::Press& inPress)
{
	if (inPress.held)
		logMessage("key held: " + inPress.action);
	for (int time = 0; time < inPress.times; ++time)
	{
		const std::string& action = inPress.action;
		const std::string& context = inPress.context;
		if (const std::shared_ptr<PlayerControls> further = mFurther->controlsOf(context))
		{
			further->keyDown(action, context, inPress.payload);
			continue;
		}
		// The keys whose press asks VLC for something: every key's row but the title key's.
		if (!KeyActions::handles(action) && !KeyActions::isBasic(action))
			return;
		const std::string label = "key press " + action + " on " + context;
		// A press of a key that adds up joins one of the same key that waits.
		const bool sums = KeyActions::sums(action);
		if (sums && !mWaitingPresses.add(label))
			continue;
		mRequestWorker->post(label, [this, action, context, label, sums, payload = inPress.payload]() {
			pressKeyAction(action, context, payload, sums ? mWaitingPresses.take(label) : 1);
		});
	}
}

void VlcStreamDeckPlugin::KeyUpForAction(const std::string& /*inAction*/, const std::string& inContext,
                                         const nlohmann::json& /*inPayload*/, const std::string& /*inDeviceID*/)
{
	// A key that acts when held acts now if it was released before its time.
	for (const HeldKeys::Press& press : mHeldKeys.up(inContext, mPlayerView->now()))
		keyDown(press);
}

void VlcStreamDeckPlugin::updateHeldKeys()
{
	for (const HeldKeys::Press& press : mHeldKeys.due(mPlayerView->now()))
		keyDown(press);
}

void VlcStreamDeckPlugin::WillAppearForAction(const std::string& inAction, const std::string& inContext,
                                              const nlohmann::json& inPayload, const std::string& inDeviceID)
{
	logMessage("will appear for action: " + inAction);
	if (!follows(inAction, inContext))
		return;
	const nlohmann::json settings = EPLJSONUtils::GetMemberByName(inPayload, "settings");
	if (!mFurther->appear(inAction, inContext, settings, mPlayerView->now()))
		return appearAtFirst(inAction, inContext, settings, inDeviceID);
	askForSettings(inDeviceID);
	wakeKeyClock();
}

void VlcStreamDeckPlugin::askForSettings(const std::string& inDeviceID)
{
	VlcConnectionManager* vlc = mVlcConnectionManager.load(std::memory_order_acquire);
	ESDConnectionManager* connection = GetConnectionManager();
	if (vlc != nullptr && !vlc->hasPasswordSet() && connection != nullptr)
	{
		connection->RequestGlobalSettings(inDeviceID);
		mGlobalSettings.asked(mPlayerView->now());
	}
}

void VlcStreamDeckPlugin::appearAtFirst(const std::string& inAction, const std::string& inContext,
                                        const nlohmann::json& inSettings, const std::string& inDeviceID)
{
	mKeyActions.appear(inAction, inContext, inSettings, mDeck->sink(), mPlayerView->now());
	postArtFetch(inAction, inSettings);
	// A control that moves here from another player asks nothing.
	if (!inDeviceID.empty())
		askForSettings(inDeviceID);

	std::lock_guard<std::mutex> lock(mAnswersMutex);
	mFollowed.add(inAction, inContext);
	// A key that appears while VLC is away shows it from the start.
	mLook.keyAppeared(*mDeck, inContext, inAction, mHealth.look() == ConnectionHealth::Look::Offline);
	mDials->appear(inAction, inContext, inSettings);
	wakeKeyClock();
}

void VlcStreamDeckPlugin::WillDisappearForAction(const std::string& inAction, const std::string& inContext,
                                                 const nlohmann::json& /*inPayload*/,
                                                 const std::string& /*inDeviceID*/)
{
	mHeldKeys.forget(inContext);
	if (!mFurther->disappear(inAction, inContext))
		disappearAtFirst(inAction, inContext);
}

void VlcStreamDeckPlugin::disappearAtFirst(const std::string& inAction, const std::string& inContext)
{
	mKeyActions.disappear(inContext);
	std::lock_guard<std::mutex> lock(mAnswersMutex);
	mFollowed.remove(inAction, inContext);
	mLook.keyDisappeared(inContext, inAction);
	mDials->disappear(inContext);
	mDeck->forget(inContext);
}

void VlcStreamDeckPlugin::DeviceDidConnect(const std::string& inDeviceID, const nlohmann::json& /*inDeviceInfo*/)
{
	logMessage("device did connect: " + inDeviceID);
}

void VlcStreamDeckPlugin::DeviceDidDisconnect(const std::string& /*inDeviceID*/)
{
	// Dropped: the plugin keeps nothing by device.
}

void VlcStreamDeckPlugin::SendToPlugin(const std::string& /*inAction*/, const std::string& /*inContext*/,
                                       const nlohmann::json& /*inPayload*/, const std::string& /*inDeviceID*/)
{
	// Dropped: the plugin's settings pages send it nothing; their settings come with the host's events.
}

void VlcStreamDeckPlugin::DidReceiveGlobalSettings(const nlohmann::json& inPayload)
{
	logMessage("received global settings");

	VlcConnectionManager* vlc = mVlcConnectionManager.load(std::memory_order_acquire);
	if (vlc != nullptr && mGlobalSettings.apply(inPayload, *vlc, mPlayerView->now()))
		mPolling->refresh();

	std::vector<std::string> dropped;
	const std::vector<PlayerSettings> players =
	    PlayerSettings::readAll(EPLJSONUtils::GetMemberByName(inPayload, "settings"), dropped);
	for (const std::string& line : dropped)
		logMessage(line);
	mFurther->apply(players, mPlayerView->now());
	wakeKeyClock();
}

void VlcStreamDeckPlugin::ApplicationDidLaunchForApp(const std::string& /*inApplication*/)
{
	logMessage("VLC started");
	{
		std::lock_guard<std::mutex> lock(mAnswersMutex);
		mHealth.resume();
	}
	mPolling->refresh();
	mFurther->resume();
}

void VlcStreamDeckPlugin::ApplicationDidTerminateForApp(const std::string& /*inApplication*/)
{
	logMessage("VLC ended");
	std::lock_guard<std::mutex> lock(mAnswersMutex);
	if (mHealth.vlcEnded())
		showLook();
}

void VlcStreamDeckPlugin::SystemDidWakeUp()
{
	logMessage("system woke up");
	{
		std::lock_guard<std::mutex> lock(mAnswersMutex);
		mHealth.resume();
	}
	mPolling->refresh();
	mFurther->resume();
}

void VlcStreamDeckPlugin::DialRotateForAction(const std::string& inAction, const std::string& inContext,
                                              const nlohmann::json& inPayload, const std::string& /*inDeviceID*/)
{
	if (const std::shared_ptr<PlayerControls> further = mFurther->controlsOf(inContext))
		return further->rotate(inAction, inContext, inPayload);
	mDials->rotate(inAction, inContext, inPayload);
}

void VlcStreamDeckPlugin::DialDownForAction(const std::string& inAction, const std::string& inContext,
                                            const nlohmann::json& /*inPayload*/, const std::string& /*inDeviceID*/)
{
	if (const std::shared_ptr<PlayerControls> further = mFurther->controlsOf(inContext))
		return further->dialDown(inAction, inContext);
	mDials->press(inAction, inContext);
}

void VlcStreamDeckPlugin::TouchTapForAction(const std::string& inAction, const std::string& inContext,
                                            const nlohmann::json& /*inPayload*/, const std::string& /*inDeviceID*/)
{
	if (const std::shared_ptr<PlayerControls> further = mFurther->controlsOf(inContext))
		return further->tap(inAction, inContext);
	mDials->tap(inAction, inContext);
}

// ---------------------------------------------------------------------------------------
// The basic keys' handlers: each the press of its row, answered as every key request is.
// A press runs on the request worker; called directly, a handler waits for VLC.

void VlcStreamDeckPlugin::keyPressedPlay(const nlohmann::json& inPayload)
{
	pressKeyAction(ControlIds::kPlay, "", inPayload);
}

void VlcStreamDeckPlugin::keyPressedPause(const nlohmann::json& inPayload)
{
	pressKeyAction(ControlIds::kPause, "", inPayload);
}

void VlcStreamDeckPlugin::keyPressedPlayPause(const nlohmann::json& inPayload)
{
	pressKeyAction(ControlIds::kPlayPause, "", inPayload);
}

void VlcStreamDeckPlugin::keyPressedNext(const nlohmann::json& inPayload)
{
	pressKeyAction(ControlIds::kNext, "", inPayload);
}

void VlcStreamDeckPlugin::keyPressedPrevious(const nlohmann::json& inPayload)
{
	pressKeyAction(ControlIds::kPrevious, "", inPayload);
}

void VlcStreamDeckPlugin::keyPressedVolumeUp(const nlohmann::json& inPayload)
{
	pressKeyAction(ControlIds::kVolumeUp, "", inPayload);
}

void VlcStreamDeckPlugin::keyPressedVolumeDown(const nlohmann::json& inPayload)
{
	pressKeyAction(ControlIds::kVolumeDown, "", inPayload);
}

// ---------------------------------------------------------------------------------------
// Status polling and the display on the keys.

void VlcStreamDeckPlugin::UpdateTimer()
{
	mPolling->tick();
}

bool VlcStreamDeckPlugin::pollDue()
{
	if (GetConnectionManager() == nullptr || mVlcConnectionManager.load(std::memory_order_acquire) == nullptr)
		return false;
	std::lock_guard<std::mutex> lock(mAnswersMutex);
	return !mFollowed.empty() && mHealth.pollDue(mPlayerView->now());
}

void VlcStreamDeckPlugin::updateVlcStatus()
{
	VlcConnectionManager* vlc = mVlcConnectionManager.load(std::memory_order_acquire);
	if (vlc == nullptr || !vlc->hasPasswordSet())
		return;

	VlcAnswer answer;
	answer.success = vlc->readStatus(answer.status, answer.failure);
	if (!answer.success)
	{
		// A refused password is no passing fault: the keys show it at once.
		std::lock_guard<std::mutex> lock(mAnswersMutex);
		if (mHealth.statusFailed(mPlayerView->now(), answer.passwordRefused()))
			showLook();
	}
	answered(StatusPolling::kRefreshLabel, answer);
}

void VlcStreamDeckPlugin::updateVlcStatus(const nlohmann::json& inPayload)
{
	showStatus(VlcStatus(inPayload));
}

void VlcStreamDeckPlugin::showStatus(const VlcStatus& inStatus)
{
	const int state = inStatus.playState() == Playing ? 1 : 0;
	const std::string title = inStatus.displayTitle();

	std::lock_guard<std::mutex> lock(mAnswersMutex);
	// The one place where the player's view is fed; every key and dial reads it.
	const PlayerView::TimePoint now = mPlayerView->now();
	mPlayerView->show(inStatus, now);
	mDials->showStatus(now);
	mKeyActions.refresh(now, mDeck->sink());
	mDeck->sendStates(state, mFollowed.playKeys());
	std::set<std::string> titleContexts;
	for (const std::string& context : mFollowed.titleKeys())
		if (!mKeyActions.showsTitleOf(context))
			titleContexts.insert(titleContexts.end(), context);
	mDeck->sendTitles(title, titleContexts);
}

// ---------------------------------------------------------------------------------------
// The answers: the keys' look and display, then the settings pages' feedback.

void VlcStreamDeckPlugin::processVlcResponse(const std::string& inLabel, bool inSuccess,
                                             const nlohmann::json& inResponse)
{
	answered(inLabel, VlcAnswer::of(inSuccess, inResponse));
}

void VlcStreamDeckPlugin::answered(const std::string& inLabel, const VlcAnswer& inAnswer)
{
	// The frames that answer a response leave together.
	std::optional<ESDConnectionManager::FrameGroup> together;
	if (GetConnectionManager() != nullptr)
		together.emplace(*GetConnectionManager());

	if (inAnswer.success)
	{
		{
			std::lock_guard<std::mutex> lock(mAnswersMutex);
			if (mHealth.succeeded())
				showLook();
		}
		showStatus(inAnswer.status);
		fetchArt();
		fetchPlaylist();
	}
	const VlcConnectionManager* vlc = mVlcConnectionManager.load(std::memory_order_acquire);
	std::lock_guard<std::mutex> lock(mAnswersMutex);
	mFeedback.answered(inLabel, inAnswer, vlc != nullptr ? vlc->host() : "", vlc != nullptr ? vlc->port() : "",
	                   mFollowed.visible());
}

void VlcStreamDeckPlugin::PropertyInspectorDidAppear(const std::string& /*inAction*/, const std::string& inContext,
                                                     const std::string& /*inDeviceID*/)
{
	if (!mFurther->inspectorOpened(inContext))
		mFeedback.opened(inContext);
}

void VlcStreamDeckPlugin::PropertyInspectorDidDisappear(const std::string& /*inAction*/,
                                                        const std::string& inContext,
                                                        const std::string& /*inDeviceID*/)
{
	mFurther->inspectorClosed(inContext);
	mFeedback.closed(inContext);
}

void VlcStreamDeckPlugin::DidReceiveSettingsForAction(const std::string& inAction, const std::string& inContext,
                                                      const nlohmann::json& inPayload,
                                                      const std::string& /*inDeviceID*/)
{
	const nlohmann::json settings = EPLJSONUtils::GetMemberByName(inPayload, "settings");
	if (!mFurther->changeSettings(inAction, inContext, settings, mPlayerView->now()))
	{
		mKeyActions.changeSettings(inContext, settings, mDeck->sink(), mPlayerView->now());
		mDials->changeSettings(inContext, settings);
		postArtFetch(inAction, settings);
	}
	wakeKeyClock();
}

bool VlcStreamDeckPlugin::follows(const std::string& inAction, const std::string& inContext)
{
	const std::string refusal = mFollowed.refusal(inAction, inContext);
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

// A title key that shows cover art gets the current item's art at once, not with the next poll.
void VlcStreamDeckPlugin::postArtFetch(const std::string& inAction, const nlohmann::json& inSettings)
{
	if (inAction != kTitleAction || !KeySettings::read(inSettings).coverArt)
		return;
	mRequestWorker->post("cover art", [this]() { fetchArt(); });
}

void VlcStreamDeckPlugin::fetchArt()
{
	const VlcConnectionManager* vlc = mVlcConnectionManager.load(std::memory_order_acquire);
	if (vlc == nullptr)
		return;
	mKeyActions.fetchArt(*vlc, mDeck->sink(), [this](std::string inBytes, ArtDecoder::Done inShow) {
		mArtDecoder->decode(std::move(inBytes), std::move(inShow));
	});
	// The answer's own frames follow the art as long as no request waits; one that waits goes
	// first, and the art shows when it is ready.
	mRequestWorker->waitUnlessQueued([this]() { return mArtDecoder->idle(); });
}

void VlcStreamDeckPlugin::fetchPlaylist()
{
	const VlcConnectionManager* vlc = mVlcConnectionManager.load(std::memory_order_acquire);
	if (vlc == nullptr)
		return;
	mKeyActions.fetchPlaylist(*vlc, mDeck->sink(), mDials->showsPlaylist());
	mDials->showStatus(mPlayerView->now());
}

void VlcStreamDeckPlugin::updateKeyClock()
{
	// Runs on the clock's thread, where an escaping error would end the process.
	try
	{
		const auto now = mPlayerView->now();
		mKeyActions.tick(now, mDeck->sink());
		mDials->showTime(now);
		mFurther->tick(now);
	}
	catch (...)
	{
		// A command that could not be sent: the next second tries again.
	}
}

void VlcStreamDeckPlugin::pressKeyAction(const std::string& inAction, const std::string& inContext,
                                         const nlohmann::json& inPayload, int inTimes)
{
	std::optional<KeyActions::Press> press = mKeyActions.pressBasic(inAction, inPayload, inTimes);
	if (!press)
		press = mKeyActions.press(inAction, inContext, inPayload, mDeck->sink(), mPlayerView->now(), inTimes);
	if (!press)
		return;
	const StatusPolling::ItemAndState before = StatusPolling::itemAndState(*mPlayerView);
	if (sendKeyRequest(press->label, press->request) && KeyActions::movesPlayer(inAction))
		mPolling->followPress(before, *mPlayerView, [this](std::chrono::milliseconds inPause) {
			return mRequestWorker->pauseUnlessQueued(inPause);
		});
}

void VlcStreamDeckPlugin::waitForVlcRequests()
{
	mRequestWorker->waitUntilIdle();
	mArtDecoder->waitUntilIdle();
	mFurther->waitUntilIdle();
}

// ---------------------------------------------------------------------------------------
// Helpers.

bool VlcStreamDeckPlugin::sendKeyRequest(const std::string& inLabel, const VlcRequest& inRequest)
{
	nlohmann::json response;
	const VlcConnectionManager* vlc = mVlcConnectionManager.load(std::memory_order_acquire);
	const bool success = vlc != nullptr && inRequest(*vlc, response);
	// The one place where a request's document becomes a typed answer.
	answered(inLabel, VlcAnswer::of(success, response));
	return success;
}

void VlcStreamDeckPlugin::showLook()
{
	// The look replaces the keys' images and some titles: the keys beyond the basic ones
	// show all they show again with the next status.
	mDeck->forgetAll();
	const bool offline = mHealth.look() == ConnectionHealth::Look::Offline;
	if (offline)
		mPlayerView->forgetStatus();
	mLook.show(*mDeck, offline);
	mDials->showOffline(offline);
}

void VlcStreamDeckPlugin::logMessage(const std::string& inMessage)
{
	ESDConnectionManager* connection = GetConnectionManager();
	if (connection != nullptr)
		connection->LogMessage(inMessage);
}
