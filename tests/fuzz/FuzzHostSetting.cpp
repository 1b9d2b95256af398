// The host setting's path to the request bytes: the input is the text of a host setting, given
// to the first player ("vlcHost") and to a further one (an entry of "vlcPlayers") of the global
// settings, read as the plugin reads them and set on each player's client as a player sets
// them. Each client then asks for the status. Every name is looked up by the harness, which sends it to a server
// thread on a loopback socket that keeps the bytes of each request and answers "{}".
//
// What must hold: a host that is no name or address (VlcHost) is refused and nothing reaches
// the server; any other request is the client's own bytes, exactly, with the host alone in
// its Host line.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <nlohmann/json.hpp>

#include "player/VlcConnectionManager.h"
#include "player/VlcHost.h"
#include "plugin/players/PlayerSettings.h"

namespace
{
namespace net = boost::asio;
using tcp = net::ip::tcp;

const char* const kPassword = "fuzz";
// Not a number, so that every host goes to the harness's lookup, addresses too.
const char* const kPort = "vlc";

class RecordingServer
{
public:
	RecordingServer()
	{
		mThread = std::thread([this] { serve(); });
	}

	tcp::endpoint endpoint() const { return mAcceptor.local_endpoint(); }

	// The requests received since the last call, once every connection that reached the
	// server has ended; a request expected that never comes is a fault.
	std::vector<std::string> take()
	{
		std::unique_lock<std::mutex> lock(mMutex);
		if (!mChanged.wait_for(lock, std::chrono::seconds(10), [this] { return mOpen == 0; }))
			__builtin_trap();
		std::vector<std::string> requests;
		requests.swap(mRequests);
		return requests;
	}

	// Marks a request as on its way: take() waits until the server has seen its connection.
	void expect()
	{
		std::lock_guard<std::mutex> lock(mMutex);
		++mOpen;
	}

	// Says that no connection came for the request expected.
	void none()
	{
		std::lock_guard<std::mutex> lock(mMutex);
		--mOpen;
	}

private:
	void serve()
	{
		static const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}";
		for (;;)
		{
			boost::system::error_code error;
			tcp::socket socket(mIo);
			mAcceptor.accept(socket, error);
			if (error)
				continue;
			const std::string request = readRequest(socket);
			// A connection that ends before a byte is the client's wake-up call beside its
			// request, not a request.
			if (request.empty())
				continue;
			net::write(socket, net::buffer(answer), error);
			socket.shutdown(tcp::socket::shutdown_send, error);
			char rest[256];
			while (!error)
				socket.read_some(net::buffer(rest), error);
			socket.close(error);
			{
				std::lock_guard<std::mutex> lock(mMutex);
				mRequests.push_back(request);
				--mOpen;
			}
			mChanged.notify_all();
		}
	}

	// Reads until the blank line that ends the request's header, or the end of the stream.
	static std::string readRequest(tcp::socket& inSocket)
	{
		std::string received;
		char chunk[4096];
		boost::system::error_code error;
		while (!error && received.find("\r\n\r\n") == std::string::npos && received.size() < 256 * 1024)
		{
			const std::size_t size = inSocket.read_some(net::buffer(chunk), error);
			received.append(chunk, size);
		}
		return received;
	}

	net::io_context mIo;
	tcp::acceptor mAcceptor{mIo, tcp::endpoint(net::ip::make_address("127.0.0.1"), 0)};
	std::mutex mMutex;
	std::condition_variable mChanged;
	std::vector<std::string> mRequests;
	int mOpen = 0;
	std::thread mThread;
};

struct Harness
{
	RecordingServer server;
	VlcConnectionManager first;
	VlcConnectionManager further;

	Harness()
	{
		const tcp::endpoint endpoint = server.endpoint();
		for (VlcConnectionManager* client : {&first, &further})
			client->setNameLookup([endpoint](const std::string&, const std::string&,
			                                 VlcNameResolver::Endpoints& outEndpoints) {
				outEndpoints.push_back(endpoint);
				return boost::system::error_code();
			});
	}
};

// "Basic " and the Base64 of ":fuzz".
const std::string kAuthorization = "Authorization: Basic OmZ1eno=\r\n";

void check(bool inCondition)
{
	if (!inCondition)
		__builtin_trap();
}

// One status request of a client whose host is set; the request bytes it sent, if any.
void askAndCheck(Harness& ioHarness, VlcConnectionManager& ioClient)
{
	const std::string host = ioClient.host();
	const bool valid = VlcHost::isValid(host);
	ioHarness.server.expect();
	VlcStatus status;
	VlcConnectionManager::Failure failure;
	const bool answered = ioClient.readStatus(status, failure);
	check(answered == valid);
	if (!valid)
		ioHarness.server.none();
	const std::vector<std::string> requests = ioHarness.server.take();
	if (!valid)
	{
		check(failure.reason == VlcErrorReason::kInvalidHost && requests.empty());
		return;
	}
	check(requests.size() == 1);
	const std::string expected = "GET /requests/status.json HTTP/1.1\r\nHost: " + host +
	                             "\r\nUser-Agent: Boost.Beast/300\r\n" + kAuthorization + "\r\n";
	check(requests[0] == expected);
	for (const char byte : host)
		check(static_cast<unsigned char>(byte) > 0x20 && static_cast<unsigned char>(byte) < 0x7f);
}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
	static Harness* harness = new Harness();
	const std::string host(reinterpret_cast<const char*>(inData), inSize);

	const nlohmann::json settings = {
	    {"vlcHost", host},
	    {"vlcPort", kPort},
	    {"vlcPassword", kPassword},
	    {"vlcPlayers", {{{"id", "0a0b0c0d"}, {"name", "Fuzz"}, {"host", host}, {"port", kPort}, {"password", kPassword}}}}};
	std::vector<std::string> dropped;
	const std::vector<PlayerSettings> players = PlayerSettings::readAll(settings, dropped);
	check(players.size() == 2 && dropped.empty() && players[0].host == players[1].host);
	for (std::size_t index = 0; index < players.size(); ++index)
	{
		VlcConnectionManager& client = index == 0 ? harness->first : harness->further;
		// A port in the host's text ("host:80") would go elsewhere than the harness's server.
		client.setEndpoint(players[index].host, kPort, players[index].password);
		askAndCheck(*harness, client);
	}
	return 0;
}
