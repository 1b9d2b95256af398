/*
 * Carries out VlcSocket's platform calls with Winsock, in Windows builds only. A handle from open
 * is non-blocking, so connecting, receiving and sending each make one attempt and return. An
 * attempt that can't finish sets outWouldBlock without an error; the shared code then waits in
 * poll and tries again, or asks connectResult how a connect ended. Other failures come back as
 * system-category error codes, read from Winsock's per-thread last error before another call can
 * replace it.
 */
#if defined(_WIN32)

#include "player/VlcSocket.h"

#include <algorithm>
#include <climits>

#include <winsock2.h>
#include <ws2tcpip.h>

using boost::system::error_code;

namespace
{
error_code lastError()
{
	return error_code(::WSAGetLastError(), boost::system::system_category());
}

SOCKET socketOf(std::uintptr_t inHandle)
{
	return static_cast<SOCKET>(inHandle);
}

// Winsock, started once for the process's lifetime.
class Winsock
{
public:
	Winsock()
	{
		WSADATA data;
		// Remembered so that WSACleanup balances only a start that succeeded. A failure isn't
		// reported here: it shows when open can't create a socket.
		mStarted = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
	}
	~Winsock()
	{
		if (mStarted)
			::WSACleanup();
	}
	Winsock(const Winsock&) = delete;
	Winsock& operator=(const Winsock&) = delete;

private:
	bool mStarted = false;
};

// The outcome of one WSARecv or WSASend that returned inResult.
std::size_t outcomeOf(int inResult, DWORD inSize, error_code& outError, bool& outWouldBlock)
{
	// Success with 0 bytes is passed on as it is; for a receive, transfer turns it into the end of
	// the stream.
	if (inResult == 0)
		return inSize;
	if (::WSAGetLastError() == WSAEWOULDBLOCK)
		outWouldBlock = true;
	else
		outError = lastError();
	return 0;
}

template <class Piece>
DWORD buffersOf(const Piece* inPieces, std::size_t inCount, WSABUF* outBuffers)
{
	for (std::size_t i = 0; i < inCount; ++i)
	{
		outBuffers[i].buf = static_cast<char*>(inPieces[i].data);
		// WSABUF holds a 32-bit length: a bare cast would turn 4294967296 bytes into 0, while the
		// limit makes it 4294967295.
		outBuffers[i].len = static_cast<ULONG>(std::min<std::size_t>(inPieces[i].size, ULONG_MAX));
	}
	return static_cast<DWORD>(inCount);
}
}

void VlcSocket::startUp()
{
	// Built by the first VlcSocket and left alone by later ones; C++ makes this initialization
	// thread-safe.
	static const Winsock winsock;
}

VlcSocket::Handle VlcSocket::open(int inFamily, error_code& outError)
{
	const SOCKET socket = ::socket(inFamily, SOCK_STREAM, IPPROTO_TCP);
	if (socket == INVALID_SOCKET)
	{
		outError = lastError();
		return kNoHandle;
	}
	// Without this, a connect, receive or send could block past the deadline, which only poll's
	// timeout enforces.
	u_long nonBlocking = 1;
	if (::ioctlsocket(socket, FIONBIO, &nonBlocking) != 0)
	{
		outError = lastError();
		::closesocket(socket);
		return kNoHandle;
	}
	return static_cast<Handle>(socket);
}

void VlcSocket::close(Handle inHandle)
{
	::closesocket(socketOf(inHandle));
}

error_code VlcSocket::startConnect(Handle inHandle, const boost::asio::ip::tcp::endpoint& inEndpoint,
                                   bool& outWouldBlock)
{
	if (::connect(socketOf(inHandle), inEndpoint.data(), static_cast<int>(inEndpoint.size())) == 0)
		return {};
	// Winsock's way of saying that a non-blocking connect is in progress.
	if (::WSAGetLastError() == WSAEWOULDBLOCK)
	{
		outWouldBlock = true;
		return {};
	}
	return lastError();
}

error_code VlcSocket::connectResult(Handle inHandle)
{
	int error = 0;
	int size = sizeof error;
	if (::getsockopt(socketOf(inHandle), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) != 0)
		return lastError();
	// An error of 0 makes a code that tests false, meaning connected.
	return error_code(error, boost::system::system_category());
}

void VlcSocket::setNoDelay(Handle inHandle)
{
	// Without it the request only leaves later; nothing fails.
	const BOOL on = TRUE;
	::setsockopt(socketOf(inHandle), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
}

void VlcSocket::shutdownBoth(Handle inHandle)
{
	// Its error, a peer that has already gone included, changes nothing.
	::shutdown(socketOf(inHandle), SD_BOTH);
}

std::size_t VlcSocket::tryReceive(Handle inHandle, const Piece* inPieces, std::size_t inCount, error_code& outError,
                                  bool& outWouldBlock)
{
	WSABUF buffers[kMaxPieces];
	const DWORD count = buffersOf(inPieces, inCount, buffers);
	DWORD size = 0;
	// WSARecv reads the flags as well as writing them, so they must start at 0.
	DWORD flags = 0;
	const int result = ::WSARecv(socketOf(inHandle), buffers, count, &size, &flags, nullptr, nullptr);
	return outcomeOf(result, size, outError, outWouldBlock);
}

std::size_t VlcSocket::trySend(Handle inHandle, const Piece* inPieces, std::size_t inCount, error_code& outError,
                               bool& outWouldBlock)
{
	WSABUF buffers[kMaxPieces];
	const DWORD count = buffersOf(inPieces, inCount, buffers);
	DWORD size = 0;
	const int result = ::WSASend(socketOf(inHandle), buffers, count, &size, 0, nullptr, nullptr);
	return outcomeOf(result, size, outError, outWouldBlock);
}

bool VlcSocket::poll(Handle inHandle, Wait inWait, Handle inConnecting, int inMilliseconds, bool& outConnectingEnded,
                     error_code& outError)
{
	const SOCKET socket = socketOf(inHandle);
	if (inWait == Wait::Connected || inConnecting != kNoHandle)
	{
		// WSAPoll of Windows before 10 version 2004 never reports a connection that failed,
		// so a refused one would wait out the whole time; select reports it as an exception.
		fd_set readable;
		fd_set writable;
		fd_set failed;
		FD_ZERO(&readable);
		FD_ZERO(&writable);
		FD_ZERO(&failed);
		FD_SET(socket, inWait == Wait::Readable ? &readable : &writable);
		if (inWait == Wait::Connected)
			FD_SET(socket, &failed);
		// A connect that succeeds shows up in writable, one that fails in failed; either has
		// ended.
		if (inConnecting != kNoHandle)
		{
			FD_SET(socketOf(inConnecting), &writable);
			FD_SET(socketOf(inConnecting), &failed);
		}
		// 1500 ms becomes 1 s and 500000 µs.
		timeval time{inMilliseconds / 1000, (inMilliseconds % 1000) * 1000};
		const int ready = ::select(0, &readable, &writable, &failed, &time);
		if (ready == SOCKET_ERROR)
		{
			outError = lastError();
			return false;
		}
		// select leaves only the ready sockets in the sets, so after a timeout both results are
		// false.
		outConnectingEnded = inConnecting != kNoHandle && (FD_ISSET(socketOf(inConnecting), &writable) ||
		                                                   FD_ISSET(socketOf(inConnecting), &failed));
		return FD_ISSET(socket, &readable) || FD_ISSET(socket, &writable) || FD_ISSET(socket, &failed);
	}
	WSAPOLLFD entry{};
	entry.fd = socket;
	entry.events = inWait == Wait::Readable ? POLLRDNORM : POLLWRNORM;
	const int ready = ::WSAPoll(&entry, 1, inMilliseconds);
	if (ready == SOCKET_ERROR)
		outError = lastError();
	// An error or hang-up counts as ready too; the next receive or send then reports it.
	return ready > 0;
}

#endif
