// Frames from the Stream Deck application, through the connection manager's dispatch, into
// the real plugin object. Requests to VLC go to a loopback port that refuses connections:
// settings in an input keep their password but not their address, so that no input makes
// the fuzzer resolve names or reach a service of the machine.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "common/EPLJSONParser.h"
#include "host/ESDConnectionManager.h"
#include "plugin/VlcStreamDeckPlugin.h"

namespace
{
using nlohmann::json;

struct Harness
{
	// Bound but not listening: connections to its port are refused at once.
	boost::asio::io_context io;
	boost::asio::ip::tcp::socket refusing{io};
	std::string refusingPort;
	// Without a poll interval the plugin runs no timer thread.
	VlcStreamDeckPlugin plugin{std::nullopt};
	ESDConnectionManager manager{1, "fuzz-plugin", "registerPlugin", "{}", &plugin};

	Harness()
	{
		const boost::asio::ip::tcp::endpoint endpoint(boost::asio::ip::make_address("127.0.0.1"), 0);
		refusing.open(endpoint.protocol());
		refusing.bind(endpoint);
		refusingPort = std::to_string(refusing.local_endpoint().port());
		deliver(json{{"event", "didReceiveGlobalSettings"},
		             {"payload", {{"settings", {{"vlcPassword", "fuzz"}}}}}}.dump());
	}

	void deliver(std::string inFrame)
	{
		json frame;
		if (EPLJSONParser::Parse(inFrame, frame) && frame.is_object() && frame.contains("payload") &&
		    frame["payload"].is_object() && frame["payload"].contains("settings") &&
		    frame["payload"]["settings"].is_object())
		{
			frame["payload"]["settings"]["vlcHost"] = "127.0.0.1";
			frame["payload"]["settings"]["vlcPort"] = refusingPort;
			inFrame = frame.dump(-1, ' ', false, json::error_handler_t::replace);
		}
		manager.OnMessage({}, std::make_shared<const WebsocketClient::Message>(WebsocketClient::Opcode::Text, inFrame));
	}
};

// The plugin's request worker may be in the middle of a request when the fuzzer ends the
// process with exit(). The harness is taken down first, by an exit handler registered after
// every library's statics were made (handlers run in the reverse order), so that no request
// outlives the statics it uses, as the libraries' error categories.
Harness* gHarness = nullptr;

void endHarness()
{
	delete gHarness;
	gHarness = nullptr;
}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
	if (gHarness == nullptr)
	{
		gHarness = new Harness();
		std::atexit(endHarness);
	}
	gHarness->deliver(std::string(reinterpret_cast<const char*>(inData), inSize));
	return 0;
}
