#include "plugin/players/VlcAddress.h"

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
