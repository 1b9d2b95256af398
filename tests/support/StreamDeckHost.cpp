#include "StreamDeckHost.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

#include <boost/asio.hpp>
#include <boost/beast.hpp>
#include <nlohmann/json.hpp>

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

namespace
{
struct Outgoing
{
	enum class Kind { Text, Binary, Frames, Close, Drop };
	Kind kind;
	std::string data;
};
}

struct StreamDeckHost::Impl
{
	net::io_context ioc;
	tcp::acceptor acceptor{ioc};
	unsigned short port = 0;
	bool stopping = false;  // server thread only

	// The plugin's connection; server thread only.
	std::unique_ptr<websocket::stream<beast::tcp_stream>> ws;
	beast::flat_buffer handshakeBuffer;
	http::request<http::string_body> handshake;
	beast::flat_buffer readBuffer;
	std::deque<Outgoing> outbox;
	bool writing = false;
	bool ended = false;
	bool reading = false;
	bool readingPaused = false;
	bool deaf = false;  // closeAndStopReading: nothing is read or closed any more

	// What the tests read; guarded by mutex.
	mutable std::mutex mutex;
	std::condition_variable changed;
	std::vector<std::string> frames;
	std::string target;
	std::string host;
	int connections = 0;
	bool connected = false;
	bool disconnected = false;
	int closeCode = 0;

	std::thread thread;

	Impl()
	{
		const tcp::endpoint endpoint(net::ip::make_address_v4("127.0.0.1"), 0);
		acceptor.open(endpoint.protocol());
		acceptor.bind(endpoint);
		acceptor.listen();
		port = acceptor.local_endpoint().port();
		accept();
		thread = std::thread([this] { ioc.run(); });
	}

	~Impl()
	{
		net::post(ioc, [this] {
			stopping = true;
			boost::system::error_code ec;
			acceptor.close(ec);
			if (ws)
				beast::get_lowest_layer(*ws).socket().close(ec);
		});
		thread.join();
	}

	template <class Change>
	void update(Change change)
	{
		{
			std::lock_guard<std::mutex> lock(mutex);
			change();
		}
		changed.notify_all();
	}

	void accept()
	{
		acceptor.async_accept([this](boost::system::error_code ec, tcp::socket socket) {
			if (ec || stopping)
				return;
			update([this] { ++connections; });
			if (ws)
			{
				socket.close(ec);  // only one plugin connection
			}
			else
			{
				// As the plugin's end does: each event goes out at once, not held by Nagle's
				// algorithm until the plugin's delayed acknowledgement of the last one.
				socket.set_option(tcp::no_delay(true), ec);
				ws = std::make_unique<websocket::stream<beast::tcp_stream>>(std::move(socket));
				readHandshake();
			}
			accept();
		});
	}

	void readHandshake()
	{
		http::async_read(ws->next_layer(), handshakeBuffer, handshake,
		                 [this](boost::system::error_code ec, std::size_t) {
			if (ec)
				return end();
			update([this] {
				target = std::string(handshake.target());
				host = std::string(handshake[http::field::host]);
			});
			ws->async_accept(handshake, [this](boost::system::error_code acceptError) {
				if (acceptError)
					return end();
				update([this] { connected = true; });
				read();
				write();  // anything queued during the handshake
			});
		});
	}

	void read()
	{
		if (reading || readingPaused || ended)
			return;
		reading = true;
		ws->async_read(readBuffer, [this](boost::system::error_code ec, std::size_t) {
			reading = false;
			if (deaf)
				return;
			if (ec)
			{
				// A close frame that arrived is kept even when the socket failed right after it.
				update([this] { closeCode = ws->reason().code; });
				return end();
			}
			if (ws->got_text())
			{
				std::string text = beast::buffers_to_string(readBuffer.data());
				update([&] { frames.push_back(std::move(text)); });
			}
			readBuffer.consume(readBuffer.size());
			read();
		});
	}

	// Cancels the pending read and reads no more; false when no connection is open.
	bool stopReading()
	{
		if (!ws || !isOpen())
			return false;
		deaf = true;
		readingPaused = true;
		boost::system::error_code ignored;
		beast::get_lowest_layer(*ws).socket().cancel(ignored);
		return true;
	}

	void end()
	{
		ended = true;
		outbox.clear();
		update([this] { disconnected = true; });
	}

	void enqueue(Outgoing::Kind kind, std::string data)
	{
		net::post(ioc, [this, kind, data = std::move(data)]() mutable {
			if (!ws || ended)
				return;
			outbox.push_back({kind, std::move(data)});
			write();
		});
	}

	bool isOpen()
	{
		std::lock_guard<std::mutex> lock(mutex);
		return connected && !disconnected;
	}

	// Writes the queued items one at a time; Beast allows one write-type operation at once.
	void write()
	{
		if (writing || outbox.empty() || ended || !isOpen())
			return;
		writing = true;
		Outgoing& next = outbox.front();
		const auto done = [this](boost::system::error_code ec, std::size_t = 0) {
			writing = false;
			if (!outbox.empty())
				outbox.pop_front();
			if (!ec)
				write();
		};
		switch (next.kind)
		{
		case Outgoing::Kind::Text:
		case Outgoing::Kind::Binary:
			ws->binary(next.kind == Outgoing::Kind::Binary);
			ws->async_write(net::buffer(next.data), done);
			break;
		case Outgoing::Kind::Frames:
			net::async_write(beast::get_lowest_layer(*ws), net::buffer(next.data), done);
			break;
		case Outgoing::Kind::Close:
			ws->async_close(websocket::close_code::normal, [done](boost::system::error_code ec) { done(ec); });
			break;
		case Outgoing::Kind::Drop:
		{
			boost::system::error_code ec;
			auto& socket = beast::get_lowest_layer(*ws).socket();
			socket.shutdown(tcp::socket::shutdown_both, ec);
			socket.close(ec);
			writing = false;
			outbox.clear();
			break;
		}
		}
	}

	template <class Ready>
	bool waitUntil(std::chrono::milliseconds timeout, Ready ready)
	{
		std::unique_lock<std::mutex> lock(mutex);
		return changed.wait_for(lock, timeout, ready);
	}
};

StreamDeckHost::StreamDeckHost() : mImpl(std::make_unique<Impl>()) {}

StreamDeckHost::~StreamDeckHost() = default;

unsigned short StreamDeckHost::port() const
{
	return mImpl->port;
}

bool StreamDeckHost::waitForConnection(std::chrono::milliseconds timeout)
{
	return mImpl->waitUntil(timeout, [this] { return mImpl->connected; });
}

std::string StreamDeckHost::requestTarget() const
{
	std::lock_guard<std::mutex> lock(mImpl->mutex);
	return mImpl->target;
}

std::string StreamDeckHost::requestHost() const
{
	std::lock_guard<std::mutex> lock(mImpl->mutex);
	return mImpl->host;
}

int StreamDeckHost::connectionCount() const
{
	std::lock_guard<std::mutex> lock(mImpl->mutex);
	return mImpl->connections;
}

std::optional<std::string> StreamDeckHost::waitForFrame(const Predicate& predicate, std::size_t from,
                                                        std::chrono::milliseconds timeout)
{
	std::optional<std::string> found;
	std::size_t checked = from;
	mImpl->waitUntil(timeout, [&] {
		for (; checked < mImpl->frames.size(); ++checked)
		{
			if (predicate(mImpl->frames[checked]))
			{
				found = mImpl->frames[checked];
				return true;
			}
		}
		return false;
	});
	return found;
}

std::optional<std::string> StreamDeckHost::waitForFrame(std::size_t index, std::chrono::milliseconds timeout)
{
	std::optional<std::string> found;
	mImpl->waitUntil(timeout, [&] {
		if (index >= mImpl->frames.size())
			return false;
		found = mImpl->frames[index];
		return true;
	});
	return found;
}

std::vector<std::string> StreamDeckHost::frames() const
{
	std::lock_guard<std::mutex> lock(mImpl->mutex);
	return mImpl->frames;
}

StreamDeckHost::Predicate StreamDeckHost::hasEvent(const std::string& event)
{
	return [event](const std::string& frame) {
		const nlohmann::json message = nlohmann::json::parse(frame, nullptr, false);
		return message.is_object() && message.value("event", nlohmann::json()) == event;
	};
}

void StreamDeckHost::sendText(const std::string& text)
{
	mImpl->enqueue(Outgoing::Kind::Text, text);
}

void StreamDeckHost::sendTextsTogether(const std::vector<std::string>& texts)
{
	// Unfragmented, unmasked text frames, as a server sends them (RFC 6455, section 5.2).
	std::string bytes;
	for (const std::string& text : texts)
	{
		bytes += '\x81';
		const std::size_t size = text.size();
		if (size < 126)
			bytes += static_cast<char>(size);
		else if (size <= 0xFFFF)
		{
			bytes += static_cast<char>(126);
			for (int shift = 8; shift >= 0; shift -= 8)
				bytes += static_cast<char>((size >> shift) & 0xFF);
		}
		else
		{
			bytes += static_cast<char>(127);
			for (int shift = 56; shift >= 0; shift -= 8)
				bytes += static_cast<char>((static_cast<std::uint64_t>(size) >> shift) & 0xFF);
		}
		bytes += text;
	}
	mImpl->enqueue(Outgoing::Kind::Frames, std::move(bytes));
}

void StreamDeckHost::sendBinary(const std::string& bytes)
{
	mImpl->enqueue(Outgoing::Kind::Binary, bytes);
}

void StreamDeckHost::sendRaw(const std::string& bytes)
{
	mImpl->enqueue(Outgoing::Kind::Frames, bytes);
}

void StreamDeckHost::pauseReading()
{
	net::post(mImpl->ioc, [this] { mImpl->readingPaused = true; });
}

void StreamDeckHost::resumeReading()
{
	net::post(mImpl->ioc, [this] {
		mImpl->readingPaused = false;
		if (mImpl->ws && mImpl->isOpen())
			mImpl->read();
	});
}

void StreamDeckHost::close()
{
	mImpl->enqueue(Outgoing::Kind::Close, {});
}

void StreamDeckHost::drop()
{
	mImpl->enqueue(Outgoing::Kind::Drop, {});
}

void StreamDeckHost::stopReading()
{
	net::post(mImpl->ioc, [this] { mImpl->stopReading(); });
}

void StreamDeckHost::closeAndStopReading()
{
	net::post(mImpl->ioc, [this] {
		if (!mImpl->stopReading())
			return;
		// After the cancelled operations' handlers: a close frame from the server, unmasked.
		net::post(mImpl->ioc, [this] {
			auto frame = std::make_shared<std::string>("\x88\x02\x03\xE8", 4);
			net::async_write(beast::get_lowest_layer(*mImpl->ws).socket(), net::buffer(*frame),
			                 [frame](boost::system::error_code, std::size_t) {});
		});
	});
}

bool StreamDeckHost::waitForDisconnect(std::chrono::milliseconds timeout)
{
	return mImpl->waitUntil(timeout, [this] { return mImpl->disconnected; });
}

bool StreamDeckHost::disconnected() const
{
	std::lock_guard<std::mutex> lock(mImpl->mutex);
	return mImpl->disconnected;
}

int StreamDeckHost::closeCode() const
{
	std::lock_guard<std::mutex> lock(mImpl->mutex);
	return mImpl->closeCode;
}
