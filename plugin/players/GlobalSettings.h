#pragma once

#include <chrono>
#include <string>

#include <nlohmann/json.hpp>

#include "plugin/players/SettingsBurst.h"

class VlcConnectionManager;

// The plugin's global settings, VLC's host, port and password, applied to the VLC client; and
// the requests for them that keys appearing together make, which end in one status request
// (SettingsBurst).
//
//     GlobalSettings settings;
//     connection->RequestGlobalSettings(device);
//     settings.asked(now);                            // a key appeared, no password known
//     if (settings.apply(payload, vlc, now)) ...       // didReceiveGlobalSettings
//         ... one status request ...
//
// Not synchronized: the owner calls it on one thread (the event loop).
class GlobalSettings
{
public:
	using Clock = std::chrono::steady_clock;

	void asked(Clock::time_point inNow);
	// Applies the payload of didReceiveGlobalSettings to ioVlc; whether it is to make a status
	// request (a password is known, and the settings are new or no answer before made one).
	bool apply(const nlohmann::json& inPayload, VlcConnectionManager& ioVlc, Clock::time_point inNow);

private:
	struct VlcSettings
	{
		std::string host;
		std::string port;
		std::string password;
		bool operator==(const VlcSettings& inOther) const;
	};

	VlcSettings mApplied;
	SettingsBurst mBurst;
};
