#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/buffer.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/system/system_error.hpp>

#include "player/VlcSocket.h"
#include "FreePort.h"

using namespace std::chrono_literals;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using boost::system::error_code;

namespace
{
// Long enough for any step on the loopback, so that only a peer's silence runs it out.
const auto kPatience = 10s;

tcp::endpoint loopback(unsigned short inPort)
{
	return {net::ip::make_address("127.0.0.1"), inPort};
}

// A listener on the loopback whose connections the test accepts itself, blocking.
struct Listener
{
	net::io_context ioContext;
	tcp::acceptor acceptor{ioContext, loopback(0)};

	tcp::endpoint endpoint() const { return acceptor.local_endpoint(); }

	// True when a connection waits to be accepted, which is then accepted.
	bool acceptWaiting()
	{
		acceptor.non_blocking(true);
		error_code error;
		tcp::socket peer(ioContext);
		acceptor.accept(peer, error);
		return !error;
	}
};

// A client socket connected to a listener, and the listener's side of it.
struct ConnectedPair : Listener
{
	explicit ConnectedPair(std::chrono::steady_clock::duration inTimeLimit = kPatience)
		: client(std::chrono::steady_clock::now() + inTimeLimit)
	{
		error_code error;
		client.connect({endpoint()}, error);
		EXPECT_FALSE(error) << error.message();
		acceptor.accept(peer);
	}

	VlcSocket client;
	tcp::socket peer{ioContext};
};
}

TEST(VlcSocket, ConnectTakesTheFirstEndpointThatAcceptsElseReportsTheLastError)
{
	Listener first;
	Listener second;
	const tcp::endpoint refused = loopback(static_cast<unsigned short>(std::stoi(freePort())));
	struct Case
	{
		const char* name;
		std::vector<tcp::endpoint> endpoints;
		error_code error;
		bool firstAccepted;
		bool secondAccepted;
	};
	const Case cases[] = {
		{"both listen", {first.endpoint(), second.endpoint()}, {}, true, false},
		{"the first refuses", {refused, second.endpoint()}, {}, false, true},
		{"all refuse", {refused, refused}, net::error::connection_refused, false, false},
		{"none at all", {}, net::error::not_found, false, false},
	};
	for (const Case& c : cases)
	{
		VlcSocket socket(std::chrono::steady_clock::now() + kPatience);
		error_code error;
		socket.connect(c.endpoints, error);
		EXPECT_EQ(error, c.error) << c.name << ": " << error.message();
		EXPECT_EQ(first.acceptWaiting(), c.firstAccepted) << c.name;
		EXPECT_EQ(second.acceptWaiting(), c.secondAccepted) << c.name;
	}
}

TEST(VlcSocket, AReadGetsWhatHasArrivedThenTheEndOfTheStream)
{
	ConnectedPair pair;
	net::write(pair.peer, net::buffer(std::string("HTTP/1.1")));
	pair.peer.shutdown(tcp::socket::shutdown_send);

	std::string received(64, '\0');
	error_code error;
	const std::size_t size = net::read(pair.client, net::buffer(received), error);
	EXPECT_EQ(error, net::error::eof) << error.message();
	EXPECT_EQ(received.substr(0, size), "HTTP/1.1");
	// The throwing form says the same.
	try
	{
		pair.client.read_some(net::buffer(received));
		ADD_FAILURE() << "a read after the end of the stream must throw";
	}
	catch (const boost::system::system_error& inError)
	{
		EXPECT_EQ(inError.code(), net::error::eof);
	}
}

TEST(VlcSocket, ASilentPeerRunsTheDeadlineOutInTheMiddleOfARead)
{
	ConnectedPair pair(300ms);
	net::write(pair.peer, net::buffer(std::string("HTTP/1.1 200 OK\r\n")));

	std::string received(64, '\0');
	error_code error;
	const std::size_t size = net::read(pair.client, net::buffer(received), error);
	EXPECT_EQ(error, boost::beast::error::timeout) << error.message();
	EXPECT_EQ(received.substr(0, size), "HTTP/1.1 200 OK\r\n") << "what arrived before the deadline is kept";
	// Once the deadline has passed, nothing more is done, even with bytes waiting.
	net::write(pair.peer, net::buffer(std::string("Server")));
	EXPECT_EQ(pair.client.read_some(net::buffer(received), error), 0u);
	EXPECT_EQ(error, boost::beast::error::timeout);
	EXPECT_EQ(pair.client.write_some(net::buffer(std::string("GET")), error), 0u);
	EXPECT_EQ(error, boost::beast::error::timeout);
}

TEST(VlcSocket, BufferSequencesLongerThanOneSystemCallTakesArriveWholeAndInOrder)
{
	ConnectedPair pair;
	// More pieces than one gathered write or scattered read takes, empty ones among them.
	std::vector<std::string> pieces;
	for (int i = 0; i < 40; ++i)
		pieces.push_back(i % 7 == 3 ? std::string() : "piece " + std::to_string(i) + ";");
	std::string expected;
	std::vector<net::const_buffer> outgoing;
	for (const std::string& piece : pieces)
	{
		expected += piece;
		outgoing.push_back(net::buffer(piece));
	}
	EXPECT_EQ(net::write(pair.client, outgoing), expected.size());
	std::string arrived(expected.size(), '\0');
	net::read(pair.peer, net::buffer(arrived));
	EXPECT_EQ(arrived, expected);

	net::write(pair.peer, net::buffer(expected));
	std::vector<std::string> incoming(40, std::string(expected.size() / 40, '\0'));
	incoming.back().resize(expected.size() - (expected.size() / 40) * 39);
	std::vector<net::mutable_buffer> scattered;
	for (std::string& piece : incoming)
		scattered.push_back(net::buffer(piece));
	EXPECT_EQ(net::read(pair.client, scattered), expected.size());
	std::string joined;
	for (const std::string& piece : incoming)
		joined += piece;
	EXPECT_EQ(joined, expected);
}

TEST(VlcSocket, WritingToAPeerThatHasGoneIsAnErrorNotASignal)
{
	ConnectedPair pair;
	pair.peer.close();
	// The first write after the peer's close is answered with a reset, the next one meets a
	// broken pipe: the error that would raise SIGPIPE and end the process.
	const std::string bytes(1024, 'x');
	error_code error;
	for (int i = 0; i < 100 && error != net::error::broken_pipe; ++i)
	{
		error = {};
		net::write(pair.client, net::buffer(bytes), error);
		if (!error)
			std::this_thread::sleep_for(10ms);
	}
	EXPECT_TRUE(error == net::error::broken_pipe || error == net::error::connection_reset ||
	            error == net::error::connection_aborted)
		<< error.message();
}
