#include "host/WebsocketClient.h"

#include <boost/asio/ip/address_v4.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/stream.hpp>

#include "host/BufferedSocket.h"

namespace websocket = boost::beast::websocket;
using boost::asio::ip::tcp;
using boost::system::error_code;

class WebsocketClient::Connection
{
public:
	explicit Connection(boost::asio::io_context& inContext) : stream(inContext), openTimer(inContext) {}

	// Without deflate: the client offers no extension.
	websocket::stream<BufferedSocket, false> stream;
	boost::beast::flat_buffer readBuffer;
	// Bounds the TCP connection and the opening handshake.
	boost::asio::steady_timer openTimer;
	bool opened = false;
	bool ended = false;
};

WebsocketClient::WebsocketClient() = default;

// The connections go before the event loop, whose handlers that never ran refer to them.
WebsocketClient::~WebsocketClient()
{
	mConnections.clear();
}

WebsocketClient::ConnectionHandle WebsocketClient::Connect(int inPort, error_code& outError)
{
	if (inPort < 1 || inPort > 65535)
	{
		outError = boost::asio::error::invalid_argument;
		return {};
	}
	outError = {};
	auto connection = std::make_shared<Connection>(mContext);
	mConnections.push_back(connection);
	boost::asio::post(mContext, [this, connection, inPort] { Open(connection, static_cast<unsigned short>(inPort)); });
	return connection;
}

void WebsocketClient::Open(const std::shared_ptr<Connection>& inConnection, unsigned short inPort)
{
	BufferedSocket& socket = inConnection->stream.next_layer();
	socket.SetCloseLimit(mCloseHandshakeTimeout);
	socket.DropPongs(static_cast<bool>(mPingHandler));
	websocket::stream_base::timeout none;
	none.handshake_timeout = websocket::stream_base::none();
	none.idle_timeout = websocket::stream_base::none();
	none.keep_alive_pings = false;
	inConnection->stream.set_option(none);
	inConnection->stream.read_message_max(mMaxMessageSize);
	if (mPingHandler)
	{
		std::weak_ptr<Connection> handle = inConnection;
		inConnection->stream.control_callback([this, handle](websocket::frame_type inKind, boost::beast::string_view inPayload) {
			if (inKind == websocket::frame_type::ping)
			{
				const bool answered = mPingHandler(handle, std::string(inPayload));
				if (const auto connection = handle.lock())
					connection->stream.next_layer().DropPongs(!answered);
			}
		});
	}

	inConnection->openTimer.expires_after(mOpenHandshakeTimeout);
	inConnection->openTimer.async_wait([inConnection](const error_code& inError) {
		// A cancelled wait means that the connection opened or failed in time.
		if (!inError)
			inConnection->stream.next_layer().Close();
	});

	const tcp::endpoint endpoint(boost::asio::ip::address_v4::loopback(), inPort);
	socket.Socket().async_connect(endpoint, [this, inConnection, inPort](const error_code& inError) {
		if (inError)
			return End(inConnection);
		// Commands are small frames, often several in a row: do not let Nagle's algorithm
		// hold one back until the previous one is acknowledged.
		error_code ignored;
		inConnection->stream.next_layer().Socket().set_option(tcp::no_delay(true), ignored);
		const std::string host = "127.0.0.1:" + std::to_string(inPort);
		inConnection->stream.async_handshake(host, "/", [this, inConnection](const error_code& inHandshakeError) {
			if (inHandshakeError || inConnection->ended)
				return End(inConnection);
			inConnection->openTimer.cancel();
			inConnection->opened = true;
			if (mOpenHandler)
				mOpenHandler(inConnection);
			Read(inConnection);
		});
	});
}

void WebsocketClient::Read(const std::shared_ptr<Connection>& inConnection)
{
	inConnection->stream.async_read(inConnection->readBuffer, [this, inConnection](const error_code& inError,
	                                                                              std::size_t /* inBytes */) {
		// A close handshake, a broken connection or a protocol error (the stream has sent
		// the close frame that it calls for): the connection is over.
		if (inError)
			return End(inConnection);
		const Opcode opcode = inConnection->stream.got_text() ? Opcode::Text : Opcode::Binary;
		auto message = std::make_shared<const Message>(
		    opcode, boost::beast::buffers_to_string(inConnection->readBuffer.data()));
		inConnection->readBuffer.clear();
		if (mMessageHandler)
			mMessageHandler(inConnection, std::move(message));
		if (!inConnection->ended)
			Read(inConnection);
	});
}

void WebsocketClient::End(const std::shared_ptr<Connection>& inConnection)
{
	if (inConnection->ended)
		return;
	inConnection->ended = true;
	inConnection->openTimer.cancel();
	inConnection->stream.next_layer().Close();
	const ConnectionHandler& handler = inConnection->opened ? mCloseHandler : mFailHandler;
	if (handler)
		handler(inConnection);
}

void WebsocketClient::Run()
{
	mContext.run();
}

void WebsocketClient::Stop()
{
	mContext.stop();
}

bool WebsocketClient::IsOpen(const ConnectionHandle& inConnection) const
{
	const auto connection = inConnection.lock();
	return connection && !connection->ended && connection->stream.is_open();
}

std::size_t WebsocketClient::BufferedAmount(const ConnectionHandle& inConnection) const
{
	const auto connection = inConnection.lock();
	return connection ? connection->stream.next_layer().BufferedAmount() : 0;
}

void WebsocketClient::SendFrames(const ConnectionHandle& inConnection, std::string inFrames, error_code& outError)
{
	if (!IsOpen(inConnection))
	{
		outError = boost::asio::error::not_connected;
		return;
	}
	outError = {};
	inConnection.lock()->stream.next_layer().Write(std::move(inFrames));
}

void WebsocketClient::Close(const ConnectionHandle& inConnection, std::uint16_t inCode, error_code& outError)
{
	// The stream takes one close only, and none once it has begun its own.
	if (!IsOpen(inConnection))
	{
		outError = boost::asio::error::not_connected;
		return;
	}
	outError = {};
	const auto connection = inConnection.lock();
	connection->stream.async_close(websocket::close_reason(inCode), [](const error_code&) {
		// Dropped: the read that the close ends reports the end of the connection.
	});
}
