#pragma once

#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

// The "reason" member of an error report: what went wrong, for programs to act on.
namespace VlcErrorReason
{
// The host's name did not resolve, or nothing accepted the connection in time.
constexpr const char* kUnreachable = "unreachable";
// Something accepted the connection but gave no HTTP answer in time.
constexpr const char* kNoHttpAnswer = "noHttpAnswer";
// HTTP 401: the password was refused.
constexpr const char* kUnauthorized = "unauthorized";
// HTTP 403 or VLC's notice page: the web interface has no password set.
constexpr const char* kPasswordNotSet = "passwordNotSet";
// Any other HTTP status than 200.
constexpr const char* kHttpStatus = "httpStatus";
// HTTP 200 with a body that is not a JSON document.
constexpr const char* kNotJson = "notJson";
}

// Synchronous client for VLC's HTTP web interface. Every request opens its own
// connection; settings may change on another thread while a request runs.
class VlcConnectionManager
{
public:
	VlcConnectionManager();
	virtual ~VlcConnectionManager();

	VlcConnectionManager(const VlcConnectionManager&) = delete;
	VlcConnectionManager& operator=(const VlcConnectionManager&) = delete;

	void setHost(const std::string& inHost);
	void setPort(const std::string& inPort);
	void setPassword(const std::string& inPassword);

	std::string host() const;
	std::string port() const;
	bool hasPasswordSet() const;

	bool getStatus(nlohmann::json& outResult) const;
	bool sendPlay(nlohmann::json& outResult) const;
	bool sendPause(nlohmann::json& outResult) const;
	bool sendNext(nlohmann::json& outResult) const;
	bool sendPrevious(nlohmann::json& outResult) const;
	bool sendVolumeUp(nlohmann::json& outResult) const;
	bool sendVolumeDown(nlohmann::json& outResult) const;
	// Sets the volume to an absolute value in VLC's units (256 is 100 %).
	bool sendVolume(int inVolume, nlohmann::json& outResult) const;

	bool sendGetRequest(const std::string& inTarget, nlohmann::json& outResult) const;

private:
	std::string mHost;
	std::string mPort;
	std::string mPassword;
	int mHttpVersion;
	mutable std::mutex mSettingsMutex;
};
