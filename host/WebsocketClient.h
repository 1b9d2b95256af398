#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/system/error_code.hpp>

// A WebSocket client endpoint on Boost.Beast, over plain TCP on the loopback address, and
// its event loop. What happens to a connection reaches the handlers, on the event-loop
// thread:
//
//     WebsocketClient client;
//     client.SetOpenHandler([&](WebsocketClient::ConnectionHandle h) {
//         FrameBatch batch(seed);
//         batch.AddText(R"({"event":"registerPlugin","uuid":"..."})");
//         client.SendFrames(h, std::move(batch.Bytes()), error);
//     });
//     client.SetMessageHandler([](WebsocketClient::ConnectionHandle, WebsocketClient::MessagePtr m) {
//         if (m->GetOpcode() == WebsocketClient::Opcode::Text) ... m->GetPayload() ...
//     });
//     boost::system::error_code error;
//     const WebsocketClient::ConnectionHandle connection = client.Connect(port, error);
//     if (!error)
//         client.Run();  // until every connection has failed or closed
//
// A connection that never opens ends with the fail handler, one that opened with the
// close handler; either way it is over, and nothing reconnects. Only Connect, Run, Stop
// and the setters may be called off the event-loop thread (before Run, or for Stop, at any
// time); everything that names a connection runs on it.
class WebsocketClient
{
public:
	// The status codes of the close frames that this client sends (RFC 6455, section 7.4.1).
	static constexpr std::uint16_t kCloseNormal = 1000;
	static constexpr std::uint16_t kCloseGoingAway = 1001;

	// The opcode of a whole message (RFC 6455, section 5.2).
	enum class Opcode
	{
		Text = 1,
		Binary = 2,
	};

	class Message
	{
	public:
		Message(Opcode inOpcode, std::string inPayload) : mOpcode(inOpcode), mPayload(std::move(inPayload)) {}
		Opcode GetOpcode() const { return mOpcode; }
		const std::string& GetPayload() const { return mPayload; }

	private:
		Opcode mOpcode;
		std::string mPayload;
	};
	using MessagePtr = std::shared_ptr<const Message>;

	class Connection;
	// A weak reference: a handle outlives its connection and then names none.
	using ConnectionHandle = std::weak_ptr<Connection>;
	using ConnectionHandler = std::function<void(ConnectionHandle)>;
	using MessageHandler = std::function<void(ConnectionHandle, MessagePtr)>;
	// Called with each ping's payload; it answers the ping itself (with a pong frame among
	// the frames it sends) when it returns false, and the client answers otherwise.
	using PingHandler = std::function<bool(ConnectionHandle, const std::string& payload)>;

	WebsocketClient();
	~WebsocketClient();
	WebsocketClient(const WebsocketClient&) = delete;
	WebsocketClient& operator=(const WebsocketClient&) = delete;

	boost::asio::io_context& GetIoContext() { return mContext; }

	// A message longer than this ends the connection with status 1009 ("message too big")
	// before it is held; 0 takes any.
	void SetMaxMessageSize(std::size_t inBytes) { mMaxMessageSize = inBytes; }
	// How long a close handshake may take once either side has sent its close frame; the
	// TCP connection is then closed.
	void SetCloseHandshakeTimeout(std::chrono::milliseconds inTimeout) { mCloseHandshakeTimeout = inTimeout; }
	// How long the TCP connection and the opening handshake together may take.
	void SetOpenHandshakeTimeout(std::chrono::milliseconds inTimeout) { mOpenHandshakeTimeout = inTimeout; }
	void SetOpenHandler(ConnectionHandler inHandler) { mOpenHandler = std::move(inHandler); }
	void SetFailHandler(ConnectionHandler inHandler) { mFailHandler = std::move(inHandler); }
	void SetCloseHandler(ConnectionHandler inHandler) { mCloseHandler = std::move(inHandler); }
	void SetMessageHandler(MessageHandler inHandler) { mMessageHandler = std::move(inHandler); }
	void SetPingHandler(PingHandler inHandler) { mPingHandler = std::move(inHandler); }

	// Starts a connection to ws://127.0.0.1:<port>/ once Run runs. A port outside 1 to
	// 65535 is an error, and nothing starts.
	ConnectionHandle Connect(int inPort, boost::system::error_code& outError);
	// Runs the event loop on the calling thread until it runs out of work or Stop is called.
	void Run();
	void Stop();

	// Event-loop thread only, from here on.
	bool IsOpen(const ConnectionHandle& inConnection) const;
	// Bytes sent on the connection that the socket has not taken yet.
	std::size_t BufferedAmount(const ConnectionHandle& inConnection) const;
	// Whole frames as a client puts them on the wire (framed and masked, as FrameBatch
	// makes them), sent as they are; an error when the connection is not open.
	void SendFrames(const ConnectionHandle& inConnection, std::string inFrames, boost::system::error_code& outError);
	// Starts the close handshake; an error when the connection is not open.
	void Close(const ConnectionHandle& inConnection, std::uint16_t inCode, boost::system::error_code& outError);

private:
	void Open(const std::shared_ptr<Connection>& inConnection, unsigned short inPort);
	void Read(const std::shared_ptr<Connection>& inConnection);
	void End(const std::shared_ptr<Connection>& inConnection);

	boost::asio::io_context mContext;
	std::size_t mMaxMessageSize = 0;
	std::chrono::milliseconds mCloseHandshakeTimeout{5000};
	std::chrono::milliseconds mOpenHandshakeTimeout{5000};
	ConnectionHandler mOpenHandler;
	ConnectionHandler mFailHandler;
	ConnectionHandler mCloseHandler;
	MessageHandler mMessageHandler;
	PingHandler mPingHandler;
	// Every connection started, until the client goes.
	std::vector<std::shared_ptr<Connection>> mConnections;
};
