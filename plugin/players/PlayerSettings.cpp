/*
 * Turns the global settings' JSON into a list of players, the first from the top-level members and
 * the others from the entries of a list. readAll() drives it: readEntry() checks one entry against
 * those already accepted and returns a reason for refusing it, which becomes a log line. One bad
 * entry never costs the others their place. Both kinds of player pass through withAddress(), so
 * their hosts and ports are normalized alike.
 */
#include "plugin/players/PlayerSettings.h"

#include <algorithm>
#include <cctype>

#include "common/EPLJSONUtils.h"
#include "plugin/players/VlcAddress.h"

namespace
{
// A player's members and where they go, with their names in the first player's settings and
// in an entry of "vlcPlayers".
struct Member
{
	const char* firstName;
	const char* entryName;
	// A pointer to member, so that one table serves both readers: firstPlayer() looks up firstName
	// and readEntry() looks up entryName.
	std::string PlayerSettings::*field;
};

const Member kMembers[] = {
    {"vlcName", "name", &PlayerSettings::name},
    {"vlcHost", "host", &PlayerSettings::host},
    {"vlcPort", "port", &PlayerSettings::port},
    {"vlcPassword", "password", &PlayerSettings::password},
};

PlayerSettings withAddress(PlayerSettings inPlayer)
{
	const VlcAddress address = readVlcAddress(inPlayer.host, inPlayer.port);
	inPlayer.host = address.host;
	inPlayer.port = address.port;
	return inPlayer;
}

PlayerSettings firstPlayer(const nlohmann::json& inSettings)
{
	PlayerSettings player;
	for (const Member& member : kMembers)
		player.*member.field = EPLJSONUtils::GetStringByName(inSettings, member.firstName, "");
	return withAddress(std::move(player));
}

// Why an entry is left out, or empty when it is a player; fills outPlayer.
std::string readEntry(const nlohmann::json& inEntry, const std::vector<PlayerSettings>& inTaken,
                      PlayerSettings& outPlayer)
{
	if (!inEntry.is_object())
		return "it is not an object";
	const auto id = inEntry.find("id");
	// The type is tested before get<std::string>(), which throws on a value that is no string.
	if (id == inEntry.end() || !id->is_string() || !PlayerSettings::isId(id->get<std::string>()))
		return "its id is not " + std::to_string(PlayerSettings::kIdLength) + " hex digits";
	outPlayer.id = id->get<std::string>();
	// The first player's empty id cannot match here, since an id that passed isId() has 8
	// characters.
	const auto sameId = [&](const PlayerSettings& inOther) { return inOther.id == outPlayer.id; };
	if (std::any_of(inTaken.begin(), inTaken.end(), sameId))
		return "its id " + outPlayer.id + " is an earlier player's";
	for (const Member& member : kMembers)
	{
		// A missing member stays empty and is no error; one of another type refuses the whole
		// entry.
		const auto value = inEntry.find(member.entryName);
		if (value == inEntry.end())
			continue;
		if (!value->is_string())
			return std::string("its ") + member.entryName + " is not a text";
		outPlayer.*member.field = value->get<std::string>();
	}
	outPlayer = withAddress(std::move(outPlayer));
	return "";
}
}

bool PlayerSettings::operator==(const PlayerSettings& inOther) const
{
	return id == inOther.id && name == inOther.name && host == inOther.host && port == inOther.port &&
	       password == inOther.password;
}

bool PlayerSettings::isId(const std::string& inId)
{
	// The cast matters for bytes above 127: std::isxdigit is undefined for a negative char.
	return inId.size() == kIdLength &&
	       std::all_of(inId.begin(), inId.end(), [](char inDigit) { return std::isxdigit(static_cast<unsigned char>(inDigit)) != 0; });
}

std::vector<PlayerSettings> PlayerSettings::readAll(const nlohmann::json& inSettings,
                                                    std::vector<std::string>& outDropped)
{
	std::vector<PlayerSettings> players{firstPlayer(inSettings)};
	const auto further = inSettings.is_object() ? inSettings.find("vlcPlayers") : inSettings.end();
	if (further == inSettings.end())
		return players;
	if (!further->is_array())
	{
		outDropped.push_back("vlcPlayers dropped: it is not a list");
		return players;
	}
	for (std::size_t index = 0; index < further->size(); ++index)
	{
		// The first player counts towards the limit, refused entries do not. With 20 good entries,
		// the first 15 fill the list to 16 and the line reads "players 16 to 20".
		if (players.size() == kMaxPlayers)
		{
			// One line for them all, however long the list.
			outDropped.push_back("players " + std::to_string(index + 1) + " to " + std::to_string(further->size()) +
			                     " of vlcPlayers dropped: more than " + std::to_string(kMaxPlayers) +
			                     " players in all");
			break;
		}
		const std::string place = "player " + std::to_string(index + 1) + " of vlcPlayers dropped: ";
		// A fresh player for each entry, since readEntry() may have filled part of one before
		// refusing it.
		PlayerSettings player;
		const std::string why = readEntry((*further)[index], players, player);
		if (why.empty())
			players.push_back(std::move(player));
		else
			outDropped.push_back(place + why);
	}
	return players;
}
