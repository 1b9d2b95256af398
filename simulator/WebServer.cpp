#include "WebServer.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace
{
// Reads one request from a fresh connection and either answers it or upgrades it.
class HttpSession : public std::enable_shared_from_this<HttpSession>
{
public:
	HttpSession(tcp::socket&& socket, WebServer& server) : mStream(std::move(socket)), mServer(server) {}

	void start() { read(); }

private:
	void read()
	{
		mRequest = {};
		mStream.expires_after(std::chrono::seconds(30));
		http::async_read(mStream, mBuffer, mRequest,
			[self = shared_from_this()](beast::error_code ec, std::size_t) { self->handle(ec); });
	}

	void handle(beast::error_code ec)
	{
		if (ec)
			return;
		if (websocket::is_upgrade(mRequest))
		{
			if (!mServer.allowUpgrade || !mServer.allowUpgrade(mRequest))
			{
				// An upgrade that is not allowed gets a plain 403 and the connection's end.
				auto response = std::make_shared<HttpResponse>(http::status::forbidden, mRequest.version());
				response->set(http::field::content_type, "text/plain; charset=utf-8");
				response->body() = "forbidden\n";
				mRequest.keep_alive(false);
				return respond(response);
			}
			mStream.expires_never();
			auto connection = std::make_shared<WebSocketConnection>(mStream.release_socket());
			if (mServer.onWebSocket)
				mServer.onWebSocket(mRequest, connection);
			return connection->accept(std::move(mRequest));
		}
		auto response = std::make_shared<HttpResponse>(
			mServer.onRequest ? mServer.onRequest(mRequest) : HttpResponse(http::status::not_found, mRequest.version()));
		respond(response);
	}

	void respond(const std::shared_ptr<HttpResponse>& response)
	{
		response->keep_alive(mRequest.keep_alive());
		response->prepare_payload();
		http::async_write(mStream, *response,
			[self = shared_from_this(), response](beast::error_code ec, std::size_t) {
				if (ec || !response->keep_alive())
				{
					beast::error_code ignored;
					self->mStream.socket().shutdown(tcp::socket::shutdown_send, ignored);
					return;
				}
				self->read();
			});
	}

	beast::tcp_stream mStream;
	WebServer& mServer;
	beast::flat_buffer mBuffer;
	HttpRequest mRequest;
};
}

WebSocketConnection::WebSocketConnection(tcp::socket&& socket) : mStream(std::move(socket)) {}

void WebSocketConnection::accept(HttpRequest request)
{
	mTarget = std::string(request.target());
	mStream.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
	mStream.read_message_max(16 * 1024 * 1024);
	mStream.async_accept(request, [self = shared_from_this()](beast::error_code ec) {
		if (ec)
			return self->finish();
		self->mOpen = true;
		self->read();
		self->writeNext();
	});
}

void WebSocketConnection::read()
{
	mStream.async_read(mBuffer, [self = shared_from_this()](beast::error_code ec, std::size_t) {
		if (ec)
			return self->finish();
		const std::string text = beast::buffers_to_string(self->mBuffer.data());
		self->mBuffer.consume(self->mBuffer.size());
		if (self->onFrame)
			self->onFrame(text, self->mStream.got_text());
		self->read();
	});
}

void WebSocketConnection::send(std::string text)
{
	if (mFinished || mClosing)
		return;
	mOutgoing.push_back(std::move(text));
	if (mOpen && mOutgoing.size() == 1)
		writeNext();
}

void WebSocketConnection::writeNext()
{
	if (mOutgoing.empty() || !mOpen)
		return;
	mStream.text(true);
	mStream.async_write(asio::buffer(mOutgoing.front()), [self = shared_from_this()](beast::error_code ec, std::size_t) {
		if (ec)
			return self->finish();
		self->mOutgoing.pop_front();
		if (!self->mOutgoing.empty())
			self->writeNext();
		else if (self->mClosing)
			self->close();
	});
}

void WebSocketConnection::close()
{
	if (mFinished)
		return;
	mClosing = true;
	if (!mOpen)
	{
		beast::error_code ignored;
		beast::get_lowest_layer(mStream).socket().close(ignored);
		return finish();
	}
	if (!mOutgoing.empty())
		return;  // closed once the queued frames are written
	mOpen = false;
	mStream.async_close(websocket::close_code::normal, [self = shared_from_this()](beast::error_code) {
		beast::error_code ignored;
		beast::get_lowest_layer(self->mStream).socket().close(ignored);
		self->finish();
	});
}

void WebSocketConnection::finish()
{
	mOpen = false;
	if (mFinished)
		return;
	mFinished = true;
	mOutgoing.clear();
	if (onClosed)
	{
		auto callback = std::move(onClosed);
		onClosed = nullptr;
		onFrame = nullptr;
		callback();
	}
	onFrame = nullptr;
}

WebServer::WebServer(asio::io_context& io, unsigned short port)
	: mIo(io), mAcceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), port))
{
	mPort = mAcceptor.local_endpoint().port();
	acceptNext();
}

void WebServer::stop()
{
	beast::error_code ignored;
	mAcceptor.close(ignored);
}

void WebServer::acceptNext()
{
	mAcceptor.async_accept(asio::make_strand(mIo), [this](beast::error_code ec, tcp::socket socket) {
		if (ec == asio::error::operation_aborted || !mAcceptor.is_open())
			return;
		if (!ec)
			std::make_shared<HttpSession>(std::move(socket), *this)->start();
		acceptNext();
	});
}
