#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include <boost/asio/buffer.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/system/error_code.hpp>
#include <boost/system/system_error.hpp>

// A TCP connection to VLC on a plain non-blocking socket, with one deadline for all it does:
// each call waits for the socket (poll) at most until the deadline, then fails with
// boost::beast::error::timeout. It models Beast's SyncReadStream and SyncWriteStream, so that
// Beast's synchronous HTTP reads and writes run on it as they would on an Asio socket. Errors
// are those of the operating system as Asio reports them (the system category, the end of the
// stream as boost::asio::error::eof). Used by one thread at a time.
//
// When the first read after a request has to wait, the socket wakes VLC's web server with a
// second connection to the same address that carries no bytes and is closed soon after (see
// startWakeUp); when the answer has still not begun kSecondWakeUpAfter after that connection
// ended, it wakes it once more, and no more. Nothing of it is ever reported: the request's own
// connection and its errors are as they would be without it.
//
//     VlcSocket socket(std::chrono::steady_clock::now() + std::chrono::seconds(3));
//     boost::system::error_code error;
//     socket.connect(endpoints, error);             // the first endpoint that connects wins
//     boost::beast::http::write(socket, request, error);
//     boost::beast::http::read(socket, buffer, parser, error);
//     socket.shutdown();
class VlcSocket
{
public:
	using Clock = std::chrono::steady_clock;
	using Endpoints = std::vector<boost::asio::ip::tcp::endpoint>;

	explicit VlcSocket(Clock::time_point inDeadline);
	// Closes the socket, and the wake-up connection if it is still open.
	~VlcSocket();

	VlcSocket(const VlcSocket&) = delete;
	VlcSocket& operator=(const VlcSocket&) = delete;

	// Tries the endpoints in order until one accepts the connection, with Nagle's algorithm
	// off (requests are small and answered at once). The error is the last endpoint's when
	// none accepts, boost::asio::error::not_found when there are none.
	void connect(const Endpoints& inEndpoints, boost::system::error_code& outError);

	// Shuts both directions down; its errors, a peer that has already gone included, change
	// nothing, so there are none to report.
	void shutdown();

	template <class MutableBufferSequence>
	std::size_t read_some(const MutableBufferSequence& inBuffers, boost::system::error_code& outError)
	{
		Piece pieces[kMaxPieces];
		const std::size_t count = gather(inBuffers, pieces);
		return transfer(Wait::Readable, pieces, count, outError);
	}

	template <class MutableBufferSequence>
	std::size_t read_some(const MutableBufferSequence& inBuffers)
	{
		boost::system::error_code error;
		const std::size_t size = read_some(inBuffers, error);
		if (error)
			throw boost::system::system_error(error, "read_some");
		return size;
	}

	template <class ConstBufferSequence>
	std::size_t write_some(const ConstBufferSequence& inBuffers, boost::system::error_code& outError)
	{
		Piece pieces[kMaxPieces];
		const std::size_t count = gather(inBuffers, pieces);
		return transfer(Wait::Writable, pieces, count, outError);
	}

	template <class ConstBufferSequence>
	std::size_t write_some(const ConstBufferSequence& inBuffers)
	{
		boost::system::error_code error;
		const std::size_t size = write_some(inBuffers, error);
		if (error)
			throw boost::system::system_error(error, "write_some");
		return size;
	}

private:
	// A socket handle of any platform (a descriptor, or a Winsock SOCKET) as a plain number.
	using Handle = std::uintptr_t;
	static constexpr Handle kNoHandle = ~Handle{0};

	// One buffer of a scattered read or a gathered write.
	struct Piece
	{
		void* data;
		std::size_t size;
	};
	// As many buffers as one system call takes here; a longer sequence is taken in several.
	static constexpr std::size_t kMaxPieces = 16;

	enum class Wait
	{
		Readable,
		Writable,
		Connected,  // writable, or a connection that has failed
	};

	template <class BufferSequence>
	static std::size_t gather(const BufferSequence& inBuffers, Piece (&outPieces)[kMaxPieces])
	{
		std::size_t count = 0;
		const auto end = boost::asio::buffer_sequence_end(inBuffers);
		for (auto it = boost::asio::buffer_sequence_begin(inBuffers); it != end && count < kMaxPieces; ++it)
		{
			const auto buffer = *it;
			if (buffer.size() != 0)
				outPieces[count++] = Piece{const_cast<void*>(static_cast<const void*>(buffer.data())), buffer.size()};
		}
		return count;
	}

	// How long a wake-up connection stays open after its connect has ended, unless the answer
	// comes first.
	static constexpr std::chrono::milliseconds kWakeUpHold{1};
	// How long after the first wake-up connection ended a second one follows, while no byte of
	// the answer has come; at most two wake-ups a request (see startWakeUp).
	static constexpr std::chrono::milliseconds kSecondWakeUpAfter{2};
	static constexpr int kMaxWakeUps = 2;

	// Receives (Readable) or sends (Writable) what it can as soon as it can, until the deadline;
	// nothing when there is nothing to move. A receive of no bytes into room for them is the
	// end of the stream.
	std::size_t transfer(Wait inWait, const Piece* inPieces, std::size_t inCount, boost::system::error_code& outError);

	// Waits until the socket is ready or the deadline has passed (timeout), looking after the
	// wake-up connection meanwhile.
	boost::system::error_code waitUntilReady(Wait inWait);
	// Milliseconds left to the deadline, rounded up; 0 once it has passed.
	int millisecondsLeft() const;

	// The wake-up connection: started by the first read that has to wait after bytes were sent,
	// and once more when the answer is late (kSecondWakeUpAfter); its failures are nobody's
	// business but its own.
	void startWakeUp();
	// Notes that the wake-up's connect has ended, and closes it at once if it failed.
	void wakeUpConnectEnded();
	// Closes the wake-up connection if it is open.
	void endWakeUp();
	// How long the next wait may last with the wake-up as it is: at most inLeft. Closes a
	// wake-up whose hold has passed, and starts the second one when it is due.
	int wakeUpWait(int inLeft);

	// The platform's calls (one source file a platform). Each "try" call makes one attempt
	// without waiting and says through outWouldBlock whether it has to wait and try again.
	static void startUp();
	static Handle open(int inFamily, boost::system::error_code& outError);
	static void close(Handle inHandle);
	static boost::system::error_code startConnect(Handle inHandle, const boost::asio::ip::tcp::endpoint& inEndpoint,
	                                              bool& outWouldBlock);
	// The result of a connection started earlier, once the socket is writable.
	static boost::system::error_code connectResult(Handle inHandle);
	static void setNoDelay(Handle inHandle);
	static void shutdownBoth(Handle inHandle);
	static std::size_t tryReceive(Handle inHandle, const Piece* inPieces, std::size_t inCount,
	                              boost::system::error_code& outError, bool& outWouldBlock);
	static std::size_t trySend(Handle inHandle, const Piece* inPieces, std::size_t inCount,
	                           boost::system::error_code& outError, bool& outWouldBlock);
	// Polls one socket and, when inConnecting is not kNoHandle, a second one whose connect is in
	// progress: true when the first is ready, false with no error when it is not (the time ran
	// out, or only the second one's connect ended). outConnectingEnded says whether the second
	// one's connect has ended, connected or failed.
	static bool poll(Handle inHandle, Wait inWait, Handle inConnecting, int inMilliseconds, bool& outConnectingEnded,
	                 boost::system::error_code& outError);

	boost::system::error_code connectTo(const boost::asio::ip::tcp::endpoint& inEndpoint);

	Clock::time_point mDeadline;
	Handle mHandle = kNoHandle;
	boost::asio::ip::tcp::endpoint mPeer;  // the endpoint that accepted the connection
	bool mSent = false;                    // whether any bytes have been sent

	Handle mWakeUp = kNoHandle;
	int mWakeUps = 0;                // wake-ups started for this request
	bool mAnswerBegun = false;       // the answer has begun to arrive: no more wake-ups
	bool mWakeUpConnecting = false;  // its connect is in progress
	Clock::time_point mWakeUpUntil;  // when it is closed once connected
	std::optional<Clock::time_point> mSecondWakeUpAt;  // when the second is due, once the first held
};
