#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/system/error_code.hpp>

// Name resolution with a deadline. A running lookup of the operating system cannot be
// abandoned, so each one runs on a helper thread of its own while the caller waits for it
// until the deadline; a lookup that is still running then is left to end by itself, and
// its result is thrown away.
//
//   VlcNameResolver::Endpoints endpoints;
//   const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
//   boost::system::error_code error = VlcNameResolver::resolve("localhost", "8080", deadline, endpoints);
//   if (error == boost::asio::error::timed_out)
//       ... the lookup took too long ...
class VlcNameResolver
{
public:
	using Endpoints = std::vector<boost::asio::ip::tcp::endpoint>;
	// Looks a host and a port (or service name) up on the calling thread, however long
	// that takes; fills the endpoints in the order of the answer.
	using Lookup = std::function<boost::system::error_code(const std::string& inHost, const std::string& inPort,
	                                                       Endpoints& outEndpoints)>;

	// The lookup's own error, or boost::asio::error::timed_out when it has not ended by
	// the deadline. The endpoints are filled only when the lookup succeeded in time.
	static boost::system::error_code resolve(const std::string& inHost, const std::string& inPort,
	                                         std::chrono::steady_clock::time_point inDeadline,
	                                         Endpoints& outEndpoints, const Lookup& inLookup = systemLookup);

	// The operating system's lookup, without restricting the address family or adding flags.
	static boost::system::error_code systemLookup(const std::string& inHost, const std::string& inPort,
	                                              Endpoints& outEndpoints);
};
