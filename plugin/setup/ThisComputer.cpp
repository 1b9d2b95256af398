/*
 * Compares a lower-cased host, without its IPv6 brackets, with the known loopback spellings.
 */
#include "plugin/setup/ThisComputer.h"

#include <algorithm>
#include <cctype>

namespace
{
// "127." then digits and dots: IPv4's loopback network.
bool isIpv4Loopback(const std::string& inHost)
{
	return inHost.compare(0, 4, "127.") == 0 && inHost.size() > 4 &&
	       std::all_of(inHost.begin() + 4, inHost.end(), [](char inCharacter) {
		       return inCharacter == '.' || std::isdigit(static_cast<unsigned char>(inCharacter));
	       });
}
}

bool isThisComputer(const std::string& inHost)
{
	std::string host = inHost;
	std::transform(host.begin(), host.end(), host.begin(),
	               [](char inCharacter) { return static_cast<char>(std::tolower(static_cast<unsigned char>(inCharacter))); });
	// "[::1]" becomes "::1"; a bare "[]" is too short and stays as it is.
	if (host.size() > 2 && host.front() == '[' && host.back() == ']')
		host = host.substr(1, host.size() - 2);
	return host.empty() || host == "localhost" || host == "localhost." || host == "::1" ||
	       host == "0:0:0:0:0:0:0:1" || isIpv4Loopback(host);
}
