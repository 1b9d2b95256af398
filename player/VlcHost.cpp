#include "player/VlcHost.h"

#include <algorithm>

#include <boost/asio/ip/address_v6.hpp>

namespace
{
constexpr std::size_t kMaxNameLength = 253;
constexpr std::size_t kMaxLabelLength = 63;

bool isLetterOrDigit(char inCharacter)
{
	return (inCharacter >= 'a' && inCharacter <= 'z') || (inCharacter >= 'A' && inCharacter <= 'Z') ||
	       (inCharacter >= '0' && inCharacter <= '9');
}

bool isNameCharacter(char inCharacter)
{
	return isLetterOrDigit(inCharacter) || inCharacter == '-' || inCharacter == '_';
}

bool isZoneCharacter(char inCharacter)
{
	return isLetterOrDigit(inCharacter) || inCharacter == '.' || inCharacter == '_' || inCharacter == '-';
}

// The address parsed alone, without its zone, so that the parser never sees the zone's text.
bool isIpv6(const std::string& inText)
{
	const std::size_t percent = inText.find('%');
	if (percent != std::string::npos)
	{
		const std::string zone = inText.substr(percent + 1);
		if (zone.empty() || zone.size() > VlcHost::kMaxZoneLength ||
		    !std::all_of(zone.begin(), zone.end(), isZoneCharacter))
			return false;
	}
	const std::string address = inText.substr(0, percent);
	if (address.find_first_not_of("0123456789abcdefABCDEF:.") != std::string::npos)
		return false;
	boost::system::error_code error;
	boost::asio::ip::make_address_v6(address, error);
	return !error;
}

bool isName(const std::string& inText)
{
	if (inText.empty() || inText.size() > kMaxNameLength)
		return false;
	const std::size_t end = inText.back() == '.' ? inText.size() - 1 : inText.size();
	std::size_t start = 0;
	while (start <= end)
	{
		std::size_t dot = inText.find('.', start);
		if (dot == std::string::npos || dot > end)
			dot = end;
		const std::size_t length = dot - start;
		if (length == 0 || length > kMaxLabelLength ||
		    !std::all_of(inText.begin() + static_cast<std::ptrdiff_t>(start),
		                 inText.begin() + static_cast<std::ptrdiff_t>(dot), isNameCharacter))
			return false;
		start = dot + 1;
	}
	return true;
}
}

bool VlcHost::isValid(const std::string& inHost)
{
	// An IPv4 address, in any of the forms the system reads ("127.1" too), is a name's bytes.
	return inHost.find(':') != std::string::npos ? isIpv6(inHost) : isName(inHost);
}
