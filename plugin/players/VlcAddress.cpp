#include "plugin/players/VlcAddress.h"

#include <algorithm>
#include <cctype>

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/host_name.hpp>

namespace
{
// "http://user@host:8080/path?x" gives "host:8080": no scheme, no user, no path.
std::string authorityOf(const std::string& inHost)
{
	std::string rest = inHost;
	const std::size_t scheme = rest.find("://");
	if (scheme != std::string::npos)
		rest.erase(0, scheme + 3);
	rest = rest.substr(0, rest.find_first_of("/?#"));
	const std::size_t user = rest.rfind('@');
	if (user != std::string::npos)
		rest.erase(0, user + 1);
	return rest;
}
}

VlcAddress readVlcAddress(const std::string& inHost, const std::string& inPort)
{
	const std::string authority = authorityOf(inHost);
	std::string host = authority;
	std::string port;

	if (!authority.empty() && authority[0] == '[')
	{
		// A bracketed IPv6 address, perhaps followed by ":port".
		const std::size_t close = authority.find(']');
		if (close != std::string::npos)
		{
			host = authority.substr(1, close - 1);
			if (authority.compare(close + 1, 1, ":") == 0)
				port = authority.substr(close + 2);
		}
	}
	else if (authority.find(':') == authority.rfind(':') && authority.find(':') != std::string::npos)
	{
		// One colon: "host:port". More than one is an IPv6 address without a port.
		const std::size_t colon = authority.find(':');
		host = authority.substr(0, colon);
		port = authority.substr(colon + 1);
	}

	return {host, port.empty() ? inPort : port};
}

namespace
{
std::string folded(std::string inName)
{
	if (!inName.empty() && inName.back() == '.')
		inName.pop_back();
	std::transform(inName.begin(), inName.end(), inName.begin(),
	               [](unsigned char inChar) { return static_cast<char>(std::tolower(inChar)); });
	return inName;
}

bool isLoopback(const std::string& inHost)
{
	boost::system::error_code error;
	const boost::asio::ip::address address = boost::asio::ip::make_address(inHost, error);
	if (error)
		return false;
	// "::ffff:127.0.0.1" is the IPv4 loopback in IPv6's words.
	if (address.is_v6() && address.to_v6().is_v4_mapped())
		return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, address.to_v6()).is_loopback();
	return address.is_loopback();
}
}

bool isThisComputer(const std::string& inHost, const std::string& inOwnName)
{
	if (inHost.empty())
		return false;
	const std::string host = folded(inHost);
	const std::string own = folded(inOwnName);
	if (isLoopback(host) || host == "localhost")
		return true;
	return !own.empty() && (host == own || host == own + ".local");
}

bool isThisComputer(const std::string& inHost)
{
	// Read once: the name of the machine does not change under a running plugin.
	static const std::string ownName = []() {
		boost::system::error_code error;
		const std::string name = boost::asio::ip::host_name(error);
		return error ? std::string() : name;
	}();
	return isThisComputer(inHost, ownName);
}
