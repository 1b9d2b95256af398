#include "player/VlcNameResolver.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include <boost/asio/error.hpp>
#include <boost/asio/io_context.hpp>

namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace
{
// What one lookup leaves for its caller. Shared, so that a helper thread that outlives its
// caller's wait still has somewhere to put its result.
struct LookupResult
{
	std::mutex mutex;
	std::condition_variable ended;
	bool done = false;
	boost::system::error_code error;
	VlcNameResolver::Endpoints endpoints;
};
}

boost::system::error_code VlcNameResolver::resolve(const std::string& inHost, const std::string& inPort,
                                                   std::chrono::steady_clock::time_point inDeadline,
                                                   Endpoints& outEndpoints, const Lookup& inLookup)
{
	auto result = std::make_shared<LookupResult>();
	try
	{
		std::thread([result, inHost, inPort, inLookup]() {
			Endpoints endpoints;
			boost::system::error_code error;
			try
			{
				error = inLookup(inHost, inPort, endpoints);
			}
			catch (...)
			{
				error = net::error::no_recovery;
			}
			std::lock_guard<std::mutex> lock(result->mutex);
			result->error = error;
			result->endpoints = std::move(endpoints);
			result->done = true;
			result->ended.notify_all();
		}).detach();
	}
	catch (const std::system_error&)
	{
		return boost::system::errc::make_error_code(boost::system::errc::resource_unavailable_try_again);
	}

	std::unique_lock<std::mutex> lock(result->mutex);
	if (!result->ended.wait_until(lock, inDeadline, [&result]() { return result->done; }))
		return net::error::timed_out;
	if (!result->error)
		outEndpoints = std::move(result->endpoints);
	return result->error;
}

boost::system::error_code VlcNameResolver::systemLookup(const std::string& inHost, const std::string& inPort,
                                                        Endpoints& outEndpoints)
{
	net::io_context context;
	tcp::resolver resolver(context);
	boost::system::error_code error;
	for (const auto& entry : resolver.resolve(inHost, inPort, error))
		outEndpoints.push_back(entry.endpoint());
	return error;
}
