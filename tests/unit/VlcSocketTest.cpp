#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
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
const auto kSocketPatience = 10s;

tcp::endpoint loopback(unsigned short inPort)
{
	return {net::ip::make_address("127.0.0.1"), inPort};
}

// A listener on the loopback whose connections the test accepts itself, blocking. A backlog
// of 0 holds one connection that waits to be accepted; further ones wait to connect.
struct Listener
{
	explicit Listener(int inBacklog = net::socket_base::max_listen_connections)
	{
		acceptor.open(tcp::v4());
		acceptor.bind(loopback(0));
		acceptor.listen(inBacklog);
	}

	net::io_context ioContext;
	tcp::acceptor acceptor{ioContext};

	tcp::endpoint endpoint() const { return acceptor.local_endpoint(); }

	// The next connection, once it has arrived; none if the time ran out first.
	std::optional<tcp::socket> acceptWithin(std::chrono::steady_clock::duration inTimeLimit)
	{
		acceptor.non_blocking(true);
		const auto deadline = std::chrono::steady_clock::now() + inTimeLimit;
		do
		{
			error_code error;
			tcp::socket peer(ioContext);
			acceptor.accept(peer, error);
			if (!error)
				return peer;
			std::this_thread::sleep_for(1ms);
		} while (std::chrono::steady_clock::now() < deadline);
		return std::nullopt;
	}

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
	explicit ConnectedPair(std::chrono::steady_clock::duration inTimeLimit = kSocketPatience,
	                       int inBacklog = net::socket_base::max_listen_connections)
		: Listener(inBacklog), client(std::chrono::steady_clock::now() + inTimeLimit)
	{
		error_code error;
		client.connect({endpoint()}, error);
		EXPECT_FALSE(error) << error.message();
		acceptor.accept(peer);
	}

	VlcSocket client;
	tcp::socket peer{ioContext};
};

const std::string kRequest = "GET /requests/status.json HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
const std::string kAnswer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}";

struct Outcome
{
	std::string answer;
	error_code error;
};

// The client's side of an exchange, on a thread of its own: the request, then the answer read
// whole.
std::future<Outcome> exchangeOn(VlcSocket& ioClient)
{
	return std::async(std::launch::async, [&ioClient] {
		Outcome outcome;
		net::write(ioClient, net::buffer(kRequest), outcome.error);
		if (outcome.error)
			return outcome;
		outcome.answer.resize(kAnswer.size());
		outcome.answer.resize(net::read(ioClient, net::buffer(outcome.answer), outcome.error));
		return outcome;
	});
}

// What a connection carries until its end (eof) or until the time runs out (would_block).
Outcome readToTheEnd(tcp::socket& ioSocket, std::chrono::steady_clock::duration inTimeLimit)
{
	ioSocket.non_blocking(true);
	const auto deadline = std::chrono::steady_clock::now() + inTimeLimit;
	Outcome outcome;
	char bytes[64];
	do
	{
		outcome.error = {};
		outcome.answer.append(bytes, ioSocket.read_some(net::buffer(bytes), outcome.error));
		if (outcome.error != net::error::would_block)
			return outcome;
		std::this_thread::sleep_for(1ms);
	} while (std::chrono::steady_clock::now() < deadline);
	return outcome;
}

// The peer's side: reads the request whole, then answers after a pause in which the client's
// read has to wait.
void answerAfterAPause(tcp::socket& ioPeer)
{
	std::string request(kRequest.size(), '\0');
	net::read(ioPeer, net::buffer(request));
	EXPECT_EQ(request, kRequest);
	std::this_thread::sleep_for(20ms);
	net::write(ioPeer, net::buffer(kAnswer));
}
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
		VlcSocket socket(std::chrono::steady_clock::now() + kSocketPatience);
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

TEST(VlcSocketWakeUp, TheFirstReadThatWaitsAfterTheRequestOpensOneConnectionThatCarriesNothingAndIsClosed)
{
	ConnectedPair pair;
	std::future<Outcome> outcome = exchangeOn(pair.client);
	std::optional<tcp::socket> wakeUp = pair.acceptWithin(kSocketPatience);
	ASSERT_TRUE(wakeUp) << "no wake-up connection arrived";
	EXPECT_EQ(pair.peer.available(), kRequest.size()) << "the whole request came before the wake-up";
	// The answer in two parts, the first at once: the read that waits for the second makes no
	// further wake-up.
	net::write(pair.peer, net::buffer(kAnswer.substr(0, 9)));
	const Outcome carried = readToTheEnd(*wakeUp, kSocketPatience);
	EXPECT_EQ(carried.answer, "") << "the wake-up carries no bytes";
	EXPECT_EQ(carried.error, net::error::eof) << "the wake-up is closed: " << carried.error.message();

	std::string request(kRequest.size(), '\0');
	net::read(pair.peer, net::buffer(request));
	EXPECT_EQ(request, kRequest) << "the request's bytes on its own connection, as they were";
	std::this_thread::sleep_for(20ms);
	// On a slow machine the answer's first part may reach the client only after its wait for
	// it began: then one more wake-up came, as the next test shows. The read after that part
	// is what this test is about.
	pair.acceptWithin(1ms);
	net::write(pair.peer, net::buffer(kAnswer.substr(9)));
	const Outcome result = outcome.get();
	EXPECT_FALSE(result.error) << result.error.message();
	EXPECT_EQ(result.answer, kAnswer);
	EXPECT_FALSE(pair.acceptWaiting()) << "no wake-up once the answer has begun";
}

// A server that took the first wake-up before its wait began: while no byte of the answer has
// come, one more wake-up follows the first, carrying nothing either, and never a third.
TEST(VlcSocketWakeUp, AnAnswerStillLateAfterTheFirstWakeUpGetsOneMoreAndNoMore)
{
	ConnectedPair pair;
	std::future<Outcome> outcome = exchangeOn(pair.client);
	for (const char* which : {"first", "second"})
	{
		std::optional<tcp::socket> wakeUp = pair.acceptWithin(kSocketPatience);
		ASSERT_TRUE(wakeUp) << "no " << which << " wake-up connection arrived";
		const Outcome carried = readToTheEnd(*wakeUp, kSocketPatience);
		EXPECT_EQ(carried.answer, "") << which;
		EXPECT_EQ(carried.error, net::error::eof) << which << ": " << carried.error.message();
	}
	EXPECT_FALSE(pair.acceptWithin(50ms)) << "two wake-ups a request at most";
	answerAfterAPause(pair.peer);
	const Outcome result = outcome.get();
	EXPECT_FALSE(result.error) << result.error.message();
	EXPECT_EQ(result.answer, kAnswer);
	EXPECT_FALSE(pair.acceptWaiting());
}

TEST(VlcSocketWakeUp, NoneWhenTheReadNeedNotWaitOrNothingWasSent)
{
	{
		// The answer is in before the read.
		ConnectedPair pair;
		net::write(pair.peer, net::buffer(kAnswer));
		std::string request(kRequest.size(), '\0');
		net::write(pair.client, net::buffer(kRequest));
		net::read(pair.peer, net::buffer(request));
		std::string answer(kAnswer.size(), '\0');
		EXPECT_EQ(net::read(pair.client, net::buffer(answer)), kAnswer.size());
		EXPECT_FALSE(pair.acceptWaiting()) << "the answer was there";
	}
	{
		// A read that waits with nothing sent before it.
		ConnectedPair pair;
		std::thread answering([&pair] {
			std::this_thread::sleep_for(20ms);
			net::write(pair.peer, net::buffer(kAnswer));
		});
		std::string answer(kAnswer.size(), '\0');
		EXPECT_EQ(net::read(pair.client, net::buffer(answer)), kAnswer.size());
		answering.join();
		EXPECT_FALSE(pair.acceptWaiting()) << "nothing was sent";
	}
}

TEST(VlcSocketWakeUp, AWakeUpThatIsRefusedOrNeverConnectsChangesNothing)
{
	{
		// The peer stops listening once the request's connection is in: the wake-up is refused.
		ConnectedPair pair;
		pair.acceptor.close();
		std::future<Outcome> outcome = exchangeOn(pair.client);
		answerAfterAPause(pair.peer);
		const Outcome result = outcome.get();
		EXPECT_FALSE(result.error) << "refused: " << result.error.message();
		EXPECT_EQ(result.answer, kAnswer);
	}
	{
		// A full backlog leaves the wake-up connecting, as a far peer would, until the socket goes:
		// the answer is read all the same, long before the time limit.
		ConnectedPair pair(2s, 0);
		tcp::socket filler(pair.ioContext);
		filler.connect(pair.endpoint());
		std::future<Outcome> outcome = exchangeOn(pair.client);
		answerAfterAPause(pair.peer);
		const Outcome result = outcome.get();
		EXPECT_FALSE(result.error) << "never connected: " << result.error.message();
		EXPECT_EQ(result.answer, kAnswer);
	}
}
