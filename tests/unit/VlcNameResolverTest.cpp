#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <string>

#include <boost/asio/error.hpp>
#include <boost/asio/ip/address.hpp>

#include "player/VlcNameResolver.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using tcp = boost::asio::ip::tcp;

namespace
{
const auto kLookupPatience = 10s;

tcp::endpoint makeEndpoint(const char* inAddress, unsigned short inPort)
{
	return {boost::asio::ip::make_address(inAddress), inPort};
}

// A lookup that does not end until the test lets it, as when no name server answers.
// Shared with the lookup's helper thread, which may outlive the call that started it.
struct StalledLookup
{
	std::mutex mutex;
	std::condition_variable changed;
	bool released = false;
	bool ended = false;

	static VlcNameResolver::Lookup start(const std::shared_ptr<StalledLookup>& inState)
	{
		return [inState](const std::string&, const std::string&, VlcNameResolver::Endpoints& outEndpoints) {
			std::unique_lock<std::mutex> lock(inState->mutex);
			inState->changed.wait(lock, [&]() { return inState->released; });
			outEndpoints.push_back(makeEndpoint("127.0.0.1", 8080));
			inState->ended = true;
			inState->changed.notify_all();
			return boost::system::error_code();
		};
	}

	void release()
	{
		std::lock_guard<std::mutex> lock(mutex);
		released = true;
		changed.notify_all();
	}

	bool waitUntilEnded()
	{
		std::unique_lock<std::mutex> lock(mutex);
		return changed.wait_for(lock, kLookupPatience, [this]() { return ended; });
	}
};
}

TEST(VlcNameResolver, ALookupThatOutlastsTheDeadlineIsGivenUpAtTheDeadline)
{
	auto stalled = std::make_shared<StalledLookup>();
	VlcNameResolver::Endpoints endpoints;
	const Clock::time_point start = Clock::now();
	const Clock::time_point deadline = start + 100ms;
	auto resolved = std::async(std::launch::async, [&]() {
		return VlcNameResolver::resolve("stalls.example", "8080", deadline, endpoints, StalledLookup::start(stalled));
	});

	const bool gaveUp = resolved.wait_for(kLookupPatience) == std::future_status::ready;
	stalled->release();
	ASSERT_TRUE(gaveUp) << "the resolution waited for the lookup";
	EXPECT_EQ(resolved.get(), boost::asio::error::timed_out);
	EXPECT_GE(Clock::now(), deadline);
	EXPECT_TRUE(endpoints.empty());

	// The lookup still ends by itself; what it found goes nowhere.
	ASSERT_TRUE(stalled->waitUntilEnded());
	EXPECT_TRUE(endpoints.empty());
}

TEST(VlcNameResolver, ALookupThatEndsInTimeGivesItsOwnAnswer)
{
	struct Case
	{
		const char* name;
		boost::system::error_code error;
		VlcNameResolver::Endpoints found;
		VlcNameResolver::Endpoints expected;
	};
	const VlcNameResolver::Endpoints two{makeEndpoint("::1", 8080), makeEndpoint("127.0.0.1", 8080)};
	const Case cases[] = {
		{"two addresses, in the lookup's order", {}, two, two},
		{"unknown name", boost::asio::error::host_not_found, {}, {}},
		{"a failure that found something anyway", boost::asio::error::service_not_found, two, {}},
	};
	for (const Case& c : cases)
	{
		std::string askedHost;
		std::string askedPort;
		VlcNameResolver::Endpoints endpoints;
		const auto error = VlcNameResolver::resolve(
		    "vlc.example", "8080", Clock::now() + kLookupPatience, endpoints,
		    [&](const std::string& inHost, const std::string& inPort, VlcNameResolver::Endpoints& outEndpoints) {
			    askedHost = inHost;
			    askedPort = inPort;
			    outEndpoints = c.found;
			    return c.error;
		    });
		EXPECT_EQ(error, c.error) << c.name;
		EXPECT_EQ(endpoints, c.expected) << c.name;
		EXPECT_EQ(askedHost, "vlc.example") << c.name;
		EXPECT_EQ(askedPort, "8080") << c.name;
	}
}
