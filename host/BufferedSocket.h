#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <utility>

#include <boost/asio/async_result.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/websocket/teardown.hpp>

// The TCP connection under a client's WebSocket stream, as Boost.Beast's next layer. Its
// writes never wait for the peer: what the stream writes, and the frames that its owner
// writes beside it (Write), are held here and go to the socket in one write each time the
// previous write is done. So a peer that stops reading never holds up the reading of its
// frames, and how much waits (BufferedAmount) tells its owner when to stop writing.
//
//     websocket::stream<BufferedSocket, false> ws(ioc);
//     ws.next_layer().SetCloseLimit(400ms);
//     ws.next_layer().DropPongs(true);      // the owner answers pings itself
//     ... connect ws.next_layer().Socket(), ws.async_handshake, ws.async_read ...
//     if (ws.is_open() && ws.next_layer().BufferedAmount() < limit)
//         ws.next_layer().Write(frames);    // whole frames, framed and masked
//
// A close frame that the stream writes starts the close limit: the socket is closed once
// it has passed, whatever the peer does. Every member runs on the event-loop thread.
class BufferedSocket
{
public:
	using executor_type = boost::asio::ip::tcp::socket::executor_type;
	using next_layer_type = boost::asio::ip::tcp::socket;

	explicit BufferedSocket(boost::asio::io_context& inContext);

	executor_type get_executor() noexcept { return mSocket.get_executor(); }
	next_layer_type& next_layer() noexcept { return mSocket; }
	const next_layer_type& next_layer() const noexcept { return mSocket; }
	boost::asio::ip::tcp::socket& Socket() noexcept { return mSocket; }

	// How long the close handshake may take once either side has sent its close frame.
	void SetCloseLimit(std::chrono::milliseconds inLimit) { mCloseLimit = inLimit; }
	// Leaves the stream's own answers to pings unsent.
	void DropPongs(bool inDrop) { mDropPongs = inDrop; }

	// Whole frames, framed as they go on the wire; dropped once the socket has failed.
	void Write(std::string inFrames);
	// Bytes held that the socket has not taken yet.
	std::size_t BufferedAmount() const { return mPending.size() + mWriting.size(); }
	// Closes the socket at once: what is held is dropped, the stream's operations end.
	void Close();

	template <class MutableBuffers, class Token>
	auto async_read_some(const MutableBuffers& inBuffers, Token&& inToken)
	{
		return mSocket.async_read_some(inBuffers, std::forward<Token>(inToken));
	}

	// Takes the whole buffer at once and completes on the event loop, never inside the call.
	template <class ConstBuffers, class Token>
	auto async_write_some(const ConstBuffers& inBuffers, Token&& inToken)
	{
		return boost::asio::async_initiate<Token, void(boost::system::error_code, std::size_t)>(
		    [this](auto inHandler, const ConstBuffers& inData) {
			    std::string bytes(boost::asio::buffer_size(inData), '\0');
			    boost::asio::buffer_copy(boost::asio::buffer(bytes), inData);
			    const std::size_t size = bytes.size();
			    const boost::system::error_code error = TakeFromStream(std::move(bytes));
			    auto bound = boost::beast::bind_handler(std::move(inHandler), error, size);
			    Complete(std::make_unique<BoundCompletion<decltype(bound)>>(std::move(bound)));
		    },
		    inToken, inBuffers);
	}

private:
	// A write's handler with its result, waiting to be called.
	struct Completion
	{
		virtual ~Completion() = default;
		virtual void Call() = 0;
	};
	template <class Handler>
	struct BoundCompletion : Completion
	{
		explicit BoundCompletion(Handler inHandler) : handler(std::move(inHandler)) {}
		void Call() override { boost::asio::dispatch(std::move(handler)); }
		Handler handler;
	};

	// The completions wait for one turn of the event loop, where they are called in order,
	// together with those that they lead to: each pong that the stream writes for a run of
	// pings in one read costs no turn of its own (a turn is a system call on Windows).
	void Complete(std::unique_ptr<Completion> inCompletion);
	void CallCompletions();

	// One write of the stream: a handshake request, a close frame or a pong.
	boost::system::error_code TakeFromStream(std::string inBytes);
	void StartCloseLimit();
	void Flush();

	boost::asio::ip::tcp::socket mSocket;
	boost::asio::steady_timer mCloseTimer;
	std::chrono::milliseconds mCloseLimit{5000};
	bool mCloseLimitStarted = false;
	bool mDropPongs = false;
	// Written to the socket next, and being written now.
	std::string mPending;
	std::string mWriting;
	bool mFailed = false;
	std::deque<std::unique_ptr<Completion>> mCompletions;
	bool mCompletionsPosted = false;
};

// The end of a WebSocket connection over a BufferedSocket: the socket's own, as Beast
// ends a TCP connection (the client waits for the server to end it first).
template <class TeardownHandler>
void async_teardown(boost::beast::role_type inRole, BufferedSocket& inSocket, TeardownHandler&& inHandler)
{
	boost::beast::websocket::async_teardown(inRole, inSocket.Socket(), std::forward<TeardownHandler>(inHandler));
}
