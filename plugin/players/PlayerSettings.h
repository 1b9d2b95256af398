#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// The VLC players of the global settings: the first one in "vlcName", "vlcHost", "vlcPort" and
// "vlcPassword", as before there were several, and up to kMaxPlayers - 1 further ones in
// "vlcPlayers", each {"id", "name", "host", "port", "password"}.
//
//     std::vector<std::string> dropped;
//     for (const PlayerSettings& player : PlayerSettings::readAll(settings, dropped)) ...
//     for (const std::string& line : dropped) log(line);
//
// The first player's id is empty; a further player's is 8 hex digits, the one its keys name in
// their "player" setting. A host typed as a URL gives its host name and port (VlcAddress), for
// every player alike. A further entry that is no object, lacks a good id, repeats one, has a
// member that is no string or comes beyond the limit is dropped, with a line for the log
// that names its place in the list and never its password.
struct PlayerSettings
{
	static constexpr std::size_t kMaxPlayers = 16;
	static constexpr std::size_t kIdLength = 8;

	std::string id;
	std::string name;
	std::string host;
	std::string port;
	std::string password;

	bool operator==(const PlayerSettings& inOther) const;
	bool operator!=(const PlayerSettings& inOther) const { return !(*this == inOther); }
	// Whether inOther has the same host, port and password (the name may differ).
	bool sameEndpoint(const PlayerSettings& inOther) const
	{
		return host == inOther.host && port == inOther.port && password == inOther.password;
	}

	// The players of inSettings (the "settings" of didReceiveGlobalSettings), the first one
	// always first; a line in outDropped for every entry left out.
	static std::vector<PlayerSettings> readAll(const nlohmann::json& inSettings, std::vector<std::string>& outDropped);
	// Whether inId is a further player's id: exactly kIdLength hex digits.
	static bool isId(const std::string& inId);
};
