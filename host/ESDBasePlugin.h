#pragma once

#include <atomic>
#include <string>

#include <nlohmann/json.hpp>

class ESDConnectionManager;

// The plugin interface: one operation per event that the Stream Deck application sends.
class ESDBasePlugin
{
public:
	ESDBasePlugin() = default;
	virtual ~ESDBasePlugin() {}

	ESDBasePlugin(const ESDBasePlugin&) = delete;
	ESDBasePlugin& operator=(const ESDBasePlugin&) = delete;

	// Called once by the connection manager's constructor. The pointer is read by other
	// threads (the plugin's timer), so it is published with release ordering.
	void SetConnectionManager(ESDConnectionManager* inConnectionManager)
	{
		mConnectionManager.store(inConnectionManager, std::memory_order_release);
	}

	ESDConnectionManager* GetConnectionManager() const
	{
		return mConnectionManager.load(std::memory_order_acquire);
	}

	virtual void KeyDownForAction(const std::string& inAction, const std::string& inContext,
	                              const nlohmann::json& inPayload, const std::string& inDeviceID) = 0;
	virtual void KeyUpForAction(const std::string& inAction, const std::string& inContext,
	                            const nlohmann::json& inPayload, const std::string& inDeviceID) = 0;
	virtual void WillAppearForAction(const std::string& inAction, const std::string& inContext,
	                                 const nlohmann::json& inPayload, const std::string& inDeviceID) = 0;
	virtual void WillDisappearForAction(const std::string& inAction, const std::string& inContext,
	                                    const nlohmann::json& inPayload, const std::string& inDeviceID) = 0;
	virtual void DeviceDidConnect(const std::string& inDeviceID, const nlohmann::json& inDeviceInfo) = 0;
	virtual void DeviceDidDisconnect(const std::string& inDeviceID) = 0;
	virtual void SendToPlugin(const std::string& inAction, const std::string& inContext,
	                          const nlohmann::json& inPayload, const std::string& inDeviceID) = 0;
	virtual void DidReceiveGlobalSettings(const nlohmann::json& inPayload) = 0;

	// Events that a plugin may leave alone: each does nothing unless overridden.
	// An application named in the manifest's ApplicationsToMonitor started or ended.
	virtual void ApplicationDidLaunchForApp(const std::string& /* inApplication */) {}
	virtual void ApplicationDidTerminateForApp(const std::string& /* inApplication */) {}
	// The computer woke up from sleep.
	virtual void SystemDidWakeUp() {}
	// The property inspector of a key was shown or hidden.
	virtual void PropertyInspectorDidAppear(const std::string& /* inAction */, const std::string& /* inContext */,
	                                        const std::string& /* inDeviceID */)
	{
	}
	virtual void PropertyInspectorDidDisappear(const std::string& /* inAction */, const std::string& /* inContext */,
	                                           const std::string& /* inDeviceID */)
	{
	}
	// A dial of a Stream Deck + turned (payload "ticks", positive clockwise), was pressed or
	// released, or its part of the touch strip was tapped.
	virtual void DialRotateForAction(const std::string& /* inAction */, const std::string& /* inContext */,
	                                 const nlohmann::json& /* inPayload */, const std::string& /* inDeviceID */)
	{
	}
	virtual void DialDownForAction(const std::string& /* inAction */, const std::string& /* inContext */,
	                               const nlohmann::json& /* inPayload */, const std::string& /* inDeviceID */)
	{
	}
	virtual void DialUpForAction(const std::string& /* inAction */, const std::string& /* inContext */,
	                             const nlohmann::json& /* inPayload */, const std::string& /* inDeviceID */)
	{
	}
	virtual void TouchTapForAction(const std::string& /* inAction */, const std::string& /* inContext */,
	                               const nlohmann::json& /* inPayload */, const std::string& /* inDeviceID */)
	{
	}
	// The settings of one key changed (payload "settings"), written by its property
	// inspector or by the plugin's setSettings.
	virtual void DidReceiveSettingsForAction(const std::string& /* inAction */, const std::string& /* inContext */,
	                                         const nlohmann::json& /* inPayload */, const std::string& /* inDeviceID */)
	{
	}

protected:
	std::atomic<ESDConnectionManager*> mConnectionManager{nullptr};
};
