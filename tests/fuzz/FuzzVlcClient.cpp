// The VLC client against raw answer bytes: a server thread on a loopback socket reads each
// request and sends the input as the whole answer, then ends the connection. The server
// writes straight from the input and allocates nothing per input, and each run waits until
// the server is done with its connection, so that the leak check sees every run whole.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>

#include "player/VlcConnectionManager.h"

namespace
{
namespace net = boost::asio;
using tcp = net::ip::tcp;

class RawAnswerServer
{
public:
	RawAnswerServer()
	{
		mThread = std::thread([this] { serve(); });
	}

	std::string port() const { return std::to_string(mAcceptor.local_endpoint().port()); }

	// Makes the next connection's answer; Finish() waits until that connection has ended.
	void Answer(const std::uint8_t* inData, std::size_t inSize)
	{
		std::lock_guard<std::mutex> lock(mMutex);
		mAnswer = inData;
		mAnswerSize = inSize;
		mServed = false;
	}

	void Finish()
	{
		std::unique_lock<std::mutex> lock(mMutex);
		mChanged.wait(lock, [this] { return mServed; });
	}

private:
	void serve()
	{
		for (;;)
		{
			boost::system::error_code error;
			tcp::socket socket(mIo);
			mAcceptor.accept(socket, error);
			if (error)
				continue;
			// A connection that ends before a byte is the client's wake-up call beside its
			// request, not a request: it gets no answer.
			if (readRequest(socket) == 0)
				continue;
			{
				std::lock_guard<std::mutex> lock(mMutex);
				net::write(socket, net::buffer(mAnswer, mAnswerSize), error);
			}
			socket.shutdown(tcp::socket::shutdown_send, error);
			// Until the client closes: the answer is then read whole or refused.
			while (!error)
				socket.read_some(net::buffer(mRequest), error);
			socket.close(error);
			{
				std::lock_guard<std::mutex> lock(mMutex);
				mServed = true;
			}
			mChanged.notify_all();
		}
	}

	// Reads until the blank line that ends the request's header, or the buffer is full; the
	// bytes read.
	std::size_t readRequest(tcp::socket& inSocket)
	{
		std::size_t received = 0;
		boost::system::error_code error;
		while (!error && received < sizeof(mRequest))
		{
			received += inSocket.read_some(net::buffer(mRequest + received, sizeof(mRequest) - received), error);
			const std::string_view request(mRequest, received);
			if (request.find("\r\n\r\n") != std::string_view::npos)
				break;
		}
		return received;
	}

	net::io_context mIo;
	tcp::acceptor mAcceptor{mIo, tcp::endpoint(net::ip::make_address("127.0.0.1"), 0)};
	char mRequest[8192];
	std::mutex mMutex;
	std::condition_variable mChanged;
	const std::uint8_t* mAnswer = nullptr;
	std::size_t mAnswerSize = 0;
	bool mServed = true;
	std::thread mThread;
};

struct Harness
{
	RawAnswerServer server;
	VlcConnectionManager client;

	Harness()
	{
		client.setPort(server.port());
		client.setPassword("fuzz");
	}
};
}

// Each input answers two requests: a status request, read by the networking library's
// HTTP parser, and a cover-art request, read by the plugin's own lenient one.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
	static Harness* harness = new Harness();
	harness->server.Answer(inData, inSize);
	nlohmann::json result;
	const bool success = harness->client.getStatus(result);
	harness->server.Finish();
	// A failure always leaves an error report.
	if (!success && !(result.is_object() && result.value("error", false)))
		__builtin_trap();

	harness->server.Answer(inData, inSize);
	std::string art;
	nlohmann::json artResult;
	const bool artSuccess = harness->client.getArt(art, artResult);
	harness->server.Finish();
	// Art is bytes within the limit, or none with an error report.
	if (artSuccess ? art.empty() || art.size() > VlcConnectionManager::kArtSizeLimit
	               : !art.empty() || !(artResult.is_object() && artResult.value("error", false)))
		__builtin_trap();
	return 0;
}
