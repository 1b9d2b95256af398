#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include <boost/asio.hpp>
#include <boost/beast.hpp>

using HttpRequest = boost::beast::http::request<boost::beast::http::string_body>;
using HttpResponse = boost::beast::http::response<boost::beast::http::string_body>;

// One accepted WebSocket connection. Frames are written one at a time in the order
// given to send; every callback runs on the I/O context's thread.
class WebSocketConnection : public std::enable_shared_from_this<WebSocketConnection>
{
public:
	explicit WebSocketConnection(boost::asio::ip::tcp::socket&& socket);

	void accept(HttpRequest request);
	void send(std::string text);
	void close();
	bool open() const { return mOpen; }
	const std::string& target() const { return mTarget; }

	// A text frame arrived; binary frames come with isText false.
	std::function<void(const std::string& text, bool isText)> onFrame;
	// The connection is gone (called once, also when the handshake failed).
	std::function<void()> onClosed;

private:
	void read();
	void writeNext();
	void finish();

	boost::beast::websocket::stream<boost::beast::tcp_stream> mStream;
	boost::beast::flat_buffer mBuffer;
	std::deque<std::string> mOutgoing;
	std::string mTarget;
	bool mOpen = false;
	bool mClosing = false;
	bool mFinished = false;
};

// An HTTP and WebSocket server on one loopback port.
class WebServer
{
public:
	WebServer(boost::asio::io_context& io, unsigned short port);

	unsigned short port() const { return mPort; }
	void stop();

	// Answers a plain HTTP request.
	std::function<HttpResponse(const HttpRequest& request)> onRequest;
	// Decides on an upgrade request; a refused one is answered with 403.
	std::function<bool(const HttpRequest& request)> allowUpgrade;
	// Hands over an accepted connection before its handshake, so that its callbacks are
	// set when the first frame arrives.
	std::function<void(const HttpRequest& request, const std::shared_ptr<WebSocketConnection>& connection)> onWebSocket;

private:
	void acceptNext();

	boost::asio::io_context& mIo;
	boost::asio::ip::tcp::acceptor mAcceptor;
	unsigned short mPort = 0;
};
