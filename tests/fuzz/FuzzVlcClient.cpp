// The VLC client against raw answer bytes: an in-process server on a loopback socket reads
// each request and sends the input as the whole answer, then closes the connection.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FakeVlcServer.h"
#include "player/VlcConnectionManager.h"

namespace
{
struct Harness
{
	FakeVlcServer server;
	VlcConnectionManager client;

	Harness()
	{
		server.setMode(FakeVlcServer::Mode::Raw);
		client.setPort(server.portText());
		client.setPassword("fuzz");
	}
};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
	static Harness* harness = new Harness();
	harness->server.setRawAnswer(std::string(reinterpret_cast<const char*>(inData), inSize));
	nlohmann::json result;
	const bool success = harness->client.getStatus(result);
	// A failure always leaves an error report.
	if (!success && !(result.is_object() && result.value("error", false)))
		__builtin_trap();
	return 0;
}
