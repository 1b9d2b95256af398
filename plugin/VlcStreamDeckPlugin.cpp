#include "plugin/VlcStreamDeckPlugin.h"

#include <chrono>
#include <limits>

#include "plugin/CallBackTimer.h"
#include "plugin/VlcAddress.h"
#include "plugin/VlcRequestWorker.h"
#include "host/EPLJSONUtils.h"
#include "host/ESDConnectionManager.h"
#include "player/VlcConnectionManager.h"

namespace
{
const int kPollInterval = 3000;                 // milliseconds between the end of a tick and the next
const std::uint8_t kMaxFailedStatusRequests = 5; // polling pauses at this many failures in a row
const int kVolumeStep = 10;                      // what one volume-up press adds, in VLC's units
const int kMaxVolume = 512;                      // 200 %, the top of VLC's own volume slider

// Requests that may wait for VLC behind the one in progress; more are dropped.
const std::size_t kMaxPendingRequests = 4;
// A press that has waited this long for its turn is dropped: replayed later it would act
// on a player that the user has given up on, or that has moved on by itself.
const std::chrono::seconds kMaxRequestWait{2};

const char* const kPlayAction = "com.brisko.vlc.play";
const char* const kTitleAction = "com.brisko.vlc.title";
const char* const kStateEvent = "com.brisko.vlc.rpc.state";

using KeyHandler = void (VlcStreamDeckPlugin::*)(const nlohmann::json&);

std::string dropReason(VlcRequestWorker::Drop inReason)
{
	switch (inReason)
	{
	case VlcRequestWorker::Drop::QueueFull:
		return std::to_string(kMaxPendingRequests) + " requests before it still wait for VLC";
	case VlcRequestWorker::Drop::TooOld:
		return "it waited more than " + std::to_string(kMaxRequestWait.count()) + " seconds for VLC";
	}
	return "";
}

struct KeyAction
{
	const char* action;
	KeyHandler handler;
};

// The keys that send a command to VLC, in the order in which a press is matched.
const KeyAction kKeyActions[] = {
	{"com.brisko.vlc.play", &VlcStreamDeckPlugin::keyPressedPlay},
	{"com.brisko.vlc.pause", &VlcStreamDeckPlugin::keyPressedPause},
	{"com.brisko.vlc.playpause", &VlcStreamDeckPlugin::keyPressedPlayPause},
	{"com.brisko.vlc.next", &VlcStreamDeckPlugin::keyPressedNext},
	{"com.brisko.vlc.prev", &VlcStreamDeckPlugin::keyPressedPrevious},
	{"com.brisko.vlc.volumeup", &VlcStreamDeckPlugin::keyPressedVolumeUp},
	{"com.brisko.vlc.volumedown", &VlcStreamDeckPlugin::keyPressedVolumeDown},
};
}

VlcStreamDeckPlugin::VlcStreamDeckPlugin() : VlcStreamDeckPlugin(std::optional<int>(kPollInterval))
{
}

VlcStreamDeckPlugin::VlcStreamDeckPlugin(std::optional<int> inPollInterval)
{
	mRequestWorker = std::make_unique<VlcRequestWorker>(
	    kMaxPendingRequests, kMaxRequestWait, [this](const std::string& inLabel, VlcRequestWorker::Drop inReason) {
		    logMessage(inLabel + " dropped: " + dropReason(inReason));
	    });
	if (inPollInterval)
	{
		mTimer = new CallBackTimer();
		mTimer->start(*inPollInterval, [this]() { UpdateTimer(); });
	}
	mVlcConnectionManager.store(new VlcConnectionManager(), std::memory_order_release);
}

VlcStreamDeckPlugin::~VlcStreamDeckPlugin()
{
	if (mTimer != nullptr)
	{
		mTimer->stop();
		delete mTimer;
		mTimer = nullptr;
	}
	// Lets the request in progress end; it still uses the VLC client.
	mRequestWorker->stop();
	delete mVlcConnectionManager.exchange(nullptr, std::memory_order_acq_rel);
}

// ---------------------------------------------------------------------------------------
// Events from the Stream Deck application, all on the event-loop thread.

void VlcStreamDeckPlugin::KeyDownForAction(const std::string& inAction, const std::string& inContext,
                                           const nlohmann::json& inPayload, const std::string& /*inDeviceID*/)
{
	logMessage("key pressed: " + inAction);
	for (const KeyAction& key : kKeyActions)
	{
		if (inAction == key.action)
		{
			const KeyHandler handler = key.handler;
			mRequestWorker->post("key press " + inAction + " on " + inContext,
			                     [this, handler, payload = inPayload]() { (this->*handler)(payload); });
			return;
		}
	}
}

void VlcStreamDeckPlugin::KeyUpForAction(const std::string& /*inAction*/, const std::string& /*inContext*/,
                                         const nlohmann::json& /*inPayload*/, const std::string& /*inDeviceID*/)
{
}

void VlcStreamDeckPlugin::WillAppearForAction(const std::string& inAction, const std::string& inContext,
                                              const nlohmann::json& /*inPayload*/, const std::string& inDeviceID)
{
	logMessage("will appear for action: " + inAction);

	VlcConnectionManager* vlc = mVlcConnectionManager.load(std::memory_order_acquire);
	ESDConnectionManager* connection = GetConnectionManager();
	if (vlc != nullptr && !vlc->hasPasswordSet() && connection != nullptr)
		connection->RequestGlobalSettings(inDeviceID);

	std::lock_guard<std::mutex> lock(mVisibleContextsMutex);
	if (inAction == kPlayAction)
		mPlayContexts.insert(inContext);
	else if (inAction == kTitleAction)
		mTitleContexts.insert(inContext);
	mVisibleContexts.insert(inContext);
}

void VlcStreamDeckPlugin::WillDisappearForAction(const std::string& inAction, const std::string& inContext,
                                                 const nlohmann::json& /*inPayload*/,
                                                 const std::string& /*inDeviceID*/)
{
	std::lock_guard<std::mutex> lock(mVisibleContextsMutex);
	if (inAction == kPlayAction)
		mPlayContexts.erase(inContext);
	else if (inAction == kTitleAction)
		mTitleContexts.erase(inContext);
	mVisibleContexts.erase(inContext);
}

void VlcStreamDeckPlugin::DeviceDidConnect(const std::string& inDeviceID, const nlohmann::json& /*inDeviceInfo*/)
{
	logMessage("device did connect: " + inDeviceID);
}

void VlcStreamDeckPlugin::DeviceDidDisconnect(const std::string& /*inDeviceID*/)
{
}

void VlcStreamDeckPlugin::SendToPlugin(const std::string& /*inAction*/, const std::string& /*inContext*/,
                                       const nlohmann::json& /*inPayload*/, const std::string& /*inDeviceID*/)
{
}

void VlcStreamDeckPlugin::DidReceiveGlobalSettings(const nlohmann::json& inPayload)
{
	logMessage("received global settings");

	nlohmann::json settings;
	EPLJSONUtils::GetObjectByName(inPayload, "settings", settings);

	VlcConnectionManager* vlc = mVlcConnectionManager.load(std::memory_order_acquire);
	if (vlc == nullptr)
		return;
	// A host typed as a URL ("http://host:8080/") gives its host name and port.
	const VlcAddress address = readVlcAddress(EPLJSONUtils::GetStringByName(settings, "vlcHost", ""),
	                                          EPLJSONUtils::GetStringByName(settings, "vlcPort", ""));
	vlc->setHost(address.host);
	vlc->setPort(address.port);
	vlc->setPassword(EPLJSONUtils::GetStringByName(settings, "vlcPassword", ""));

	// Without a password the refresh would ask for nothing; it looks again when it runs.
	if (vlc->hasPasswordSet())
		mRequestWorker->post("update status", [this]() { updateVlcStatus(); });
}

// ---------------------------------------------------------------------------------------
// Key handlers: one VLC command each, answered through processVlcResponse. A press runs
// its handler on the request worker; called directly, a handler waits for VLC.

void VlcStreamDeckPlugin::keyPressedPlay(const nlohmann::json& /*inPayload*/)
{
	// VLC's pause command toggles, so the play key both starts and pauses playback.
	sendKeyRequest("play", &VlcConnectionManager::sendPause);
}

void VlcStreamDeckPlugin::keyPressedPause(const nlohmann::json& /*inPayload*/)
{
	sendKeyRequest("pause", &VlcConnectionManager::sendPause);
}

void VlcStreamDeckPlugin::keyPressedPlayPause(const nlohmann::json& inPayload)
{
	// The key's own state, as the Stream Deck application reports it with the press.
	if (EPLJSONUtils::GetIntByName(inPayload, "state", 0) == 0)
		sendKeyRequest("play/pause", &VlcConnectionManager::sendPlay);
	else
		sendKeyRequest("play/pause", &VlcConnectionManager::sendPause);
}

void VlcStreamDeckPlugin::keyPressedNext(const nlohmann::json& /*inPayload*/)
{
	sendKeyRequest("next", &VlcConnectionManager::sendNext);
}

void VlcStreamDeckPlugin::keyPressedPrevious(const nlohmann::json& /*inPayload*/)
{
	sendKeyRequest("previous", &VlcConnectionManager::sendPrevious);
}

void VlcStreamDeckPlugin::keyPressedVolumeUp(const nlohmann::json& /*inPayload*/)
{
	// VLC accepts any relative step, so repeated presses would go far beyond its own
	// maximum; near the top the key sets the maximum instead.
	int lastVolume = 0;
	{
		std::lock_guard<std::mutex> lock(mVisibleContextsMutex);
		lastVolume = mLastStatus.volume();
	}
	if (lastVolume > kMaxVolume - kVolumeStep)
		sendKeyRequest("volume up", [](const VlcConnectionManager& vlc, nlohmann::json& response) {
			return vlc.sendVolume(kMaxVolume, response);
		});
	else
		sendKeyRequest("volume up", &VlcConnectionManager::sendVolumeUp);
}

void VlcStreamDeckPlugin::keyPressedVolumeDown(const nlohmann::json& /*inPayload*/)
{
	sendKeyRequest("volume down", &VlcConnectionManager::sendVolumeDown);
}

// ---------------------------------------------------------------------------------------
// Status polling and the display on the keys.

void VlcStreamDeckPlugin::UpdateTimer()
{
	// Runs on the timer thread, where an escaping error would end the process.
	try
	{
		if (GetConnectionManager() == nullptr)
			return;
		if (mVlcConnectionManager.load(std::memory_order_acquire) == nullptr)
			return;
		if (mFailureCount.load() >= kMaxFailedStatusRequests)
			return;
		{
			std::lock_guard<std::mutex> lock(mVisibleContextsMutex);
			if (mVisibleContexts.empty())
				return;
		}
		updateVlcStatus();
	}
	catch (...)
	{
	}
}

void VlcStreamDeckPlugin::updateVlcStatus()
{
	nlohmann::json response;
	VlcConnectionManager* vlc = mVlcConnectionManager.load(std::memory_order_acquire);
	if (vlc == nullptr || !vlc->hasPasswordSet())
		return;

	const bool success = callVlc(&VlcConnectionManager::getStatus, response);
	if (!success)
		countFailedStatusRequest();
	processVlcResponse("update status", success, response);
}

void VlcStreamDeckPlugin::updateVlcStatus(const nlohmann::json& inPayload)
{
	VlcStatus status(inPayload);
	const int state = status.playState() == Playing ? 1 : 0;
	const std::string title = status.songTitle();

	ESDConnectionManager* connection = GetConnectionManager();
	std::lock_guard<std::mutex> lock(mVisibleContextsMutex);
	mLastStatus = std::move(status);
	if (connection == nullptr)
		return;
	for (const std::string& context : mPlayContexts)
		connection->SetState(state, context);
	for (const std::string& context : mTitleContexts)
		connection->SetTitle(title, context, 0);
}

// ---------------------------------------------------------------------------------------
// Connection feedback.

void VlcStreamDeckPlugin::processVlcResponse(const std::string& inLabel, bool inSuccess,
                                             const nlohmann::json& inResponse)
{
	nlohmann::json payload;
	payload["event"] = kStateEvent;

	if (inSuccess)
	{
		updateVlcStatus(inResponse);
		mFailureCount.store(0);
		payload["state"] = "Connection Successful";
	}
	else
	{
		logMessage(inLabel + " failed: " + EPLJSONUtils::GetStringByName(inResponse, "logMessage", ""));
		payload["state"] = EPLJSONUtils::GetStringByName(inResponse, "message", "");
	}

	rememberStateMessage(payload);
	ESDConnectionManager* connection = GetConnectionManager();
	if (connection == nullptr)
		return;
	std::lock_guard<std::mutex> lock(mVisibleContextsMutex);
	for (const std::string& context : mVisibleContexts)
		connection->SendToPropertyInspector(kStateEvent, context, payload);
}

void VlcStreamDeckPlugin::rememberStateMessage(const nlohmann::json& inPayload)
{
	std::lock_guard<std::mutex> lock(mVisibleContextsMutex);
	mLastStateMessage = inPayload;
}

// A property inspector opened between two responses would otherwise wait for the
// next one to learn how the connection stands.
void VlcStreamDeckPlugin::PropertyInspectorDidAppear(const std::string& /*inAction*/, const std::string& inContext,
                                                     const std::string& /*inDeviceID*/)
{
	nlohmann::json payload;
	{
		std::lock_guard<std::mutex> lock(mVisibleContextsMutex);
		payload = mLastStateMessage;
	}
	ESDConnectionManager* connection = GetConnectionManager();
	if (connection != nullptr && !payload.is_null())
		connection->SendToPropertyInspector(kStateEvent, inContext, payload);
}

void VlcStreamDeckPlugin::waitForVlcRequests()
{
	mRequestWorker->waitUntilIdle();
}

// ---------------------------------------------------------------------------------------
// Helpers.

void VlcStreamDeckPlugin::sendKeyRequest(const std::string& inLabel, const VlcRequest& inRequest)
{
	nlohmann::json response;
	const bool success = callVlc(inRequest, response);
	processVlcResponse(inLabel, success, response);
}

bool VlcStreamDeckPlugin::callVlc(const VlcRequest& inRequest, nlohmann::json& outResponse)
{
	const VlcConnectionManager* vlc = mVlcConnectionManager.load(std::memory_order_acquire);
	return vlc != nullptr && inRequest(*vlc, outResponse);
}

void VlcStreamDeckPlugin::countFailedStatusRequest()
{
	// Saturates: failed settings refreshes keep counting while polling is paused, and a
	// wrap to 0 would restart polling without a success.
	std::uint8_t count = mFailureCount.load();
	while (count < std::numeric_limits<std::uint8_t>::max() &&
	       !mFailureCount.compare_exchange_weak(count, static_cast<std::uint8_t>(count + 1)))
	{
	}
}

void VlcStreamDeckPlugin::logMessage(const std::string& inMessage)
{
	ESDConnectionManager* connection = GetConnectionManager();
	if (connection != nullptr)
		connection->LogMessage(inMessage);
}
