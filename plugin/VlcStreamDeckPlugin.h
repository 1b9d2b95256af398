#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "host/ESDBasePlugin.h"
#include "player/VlcStatus.h"

class CallBackTimer;
class VlcConnectionManager;
class VlcRequestWorker;

// The plugin object: key actions, status polling and key display, global settings
// and connection feedback. Key presses and settings refreshes reach VLC on a request
// worker thread, in the order they came; the timer thread makes the polls.
class VlcStreamDeckPlugin : public ESDBasePlugin
{
public:
	// Polls VLC every 3000 milliseconds on a timer thread of its own.
	VlcStreamDeckPlugin();
	// Polls with the given pause in milliseconds between ticks; with no interval no
	// timer runs, and ticks happen only when the owner calls UpdateTimer().
	explicit VlcStreamDeckPlugin(std::optional<int> inPollInterval);
	virtual ~VlcStreamDeckPlugin();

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
	// Shows the opened property inspector the last state message sent, if any.
	void PropertyInspectorDidAppear(const std::string& inAction, const std::string& inContext,
	                                const std::string& inDeviceID) override;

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

	// Key presses and settings refreshes reach VLC on a request worker of the plugin's own,
	// one after the other; this returns once every request handed to it so far has ended,
	// answered or dropped.
	void waitForVlcRequests();

private:
	using VlcRequest = std::function<bool(const VlcConnectionManager&, nlohmann::json&)>;

	void sendKeyRequest(const std::string& inLabel, const VlcRequest& inRequest);
	bool callVlc(const VlcRequest& inRequest, nlohmann::json& outResponse);
	void countFailedStatusRequest();
	void logMessage(const std::string& inMessage);
	void rememberStateMessage(const nlohmann::json& inPayload);

	std::mutex mVisibleContextsMutex;
	std::set<std::string> mPlayContexts;
	std::set<std::string> mTitleContexts;
	std::set<std::string> mVisibleContexts;
	CallBackTimer* mTimer = nullptr;
	std::unique_ptr<VlcRequestWorker> mRequestWorker;
	std::atomic<VlcConnectionManager*> mVlcConnectionManager{nullptr};
	std::atomic<std::uint8_t> mFailureCount{0};
	VlcStatus mLastStatus;
	// The payload of the last property-inspector state message; null before the first.
	// Guarded by mVisibleContextsMutex.
	nlohmann::json mLastStateMessage;
};
