#if !defined(_WIN32)

#include "player/VlcSocket.h"

#include <cerrno>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

using boost::system::error_code;

namespace
{
// Linux reports a broken connection as an error of the send instead of raising SIGPIPE when
// asked to; Apple's systems take the socket option SO_NOSIGPIPE instead.
#if defined(MSG_NOSIGNAL)
constexpr int kSendFlags = MSG_NOSIGNAL;
#else
constexpr int kSendFlags = 0;
#endif

error_code lastError()
{
	return error_code(errno, boost::system::system_category());
}

bool wouldBlock(int inError)
{
	return inError == EAGAIN || inError == EWOULDBLOCK;
}

int descriptor(std::uintptr_t inHandle)
{
	return static_cast<int>(inHandle);
}

// One receive or send, repeated when a signal interrupts it.
template <class Call>
std::size_t attempt(const Call& inCall, error_code& outError, bool& outWouldBlock)
{
	for (;;)
	{
		const ssize_t size = inCall();
		if (size >= 0)
			return static_cast<std::size_t>(size);
		if (errno == EINTR)
			continue;
		if (wouldBlock(errno))
			outWouldBlock = true;
		else
			outError = lastError();
		return 0;
	}
}

template <class Piece>
msghdr messageOf(const Piece* inPieces, std::size_t inCount, iovec* outVectors)
{
	for (std::size_t i = 0; i < inCount; ++i)
		outVectors[i] = iovec{inPieces[i].data, inPieces[i].size};
	msghdr message{};
	message.msg_iov = outVectors;
	message.msg_iovlen = static_cast<decltype(message.msg_iovlen)>(inCount);
	return message;
}
}

void VlcSocket::startUp()
{
	// Nothing to start: the sockets are the system's own.
}

VlcSocket::Handle VlcSocket::open(int inFamily, error_code& outError)
{
#if defined(SOCK_NONBLOCK)
	const int socket = ::socket(inFamily, SOCK_STREAM | SOCK_NONBLOCK, IPPROTO_TCP);
#else
	const int socket = ::socket(inFamily, SOCK_STREAM, IPPROTO_TCP);
#endif
	if (socket < 0)
	{
		outError = lastError();
		return kNoHandle;
	}
#if !defined(SOCK_NONBLOCK)
	const int flags = ::fcntl(socket, F_GETFL, 0);
	if (flags < 0 || ::fcntl(socket, F_SETFL, flags | O_NONBLOCK) < 0)
	{
		outError = lastError();
		::close(socket);
		return kNoHandle;
	}
#endif
#if defined(SO_NOSIGPIPE)
	const int on = 1;
	::setsockopt(socket, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on);
#endif
	return static_cast<Handle>(socket);
}

void VlcSocket::close(Handle inHandle)
{
	::close(descriptor(inHandle));
}

error_code VlcSocket::startConnect(Handle inHandle, const boost::asio::ip::tcp::endpoint& inEndpoint,
                                   bool& outWouldBlock)
{
	if (::connect(descriptor(inHandle), inEndpoint.data(), static_cast<socklen_t>(inEndpoint.size())) == 0)
		return {};
	// An interrupted connect goes on by itself, as one in progress does.
	if (errno == EINPROGRESS || errno == EINTR)
	{
		outWouldBlock = true;
		return {};
	}
	return lastError();
}

error_code VlcSocket::connectResult(Handle inHandle)
{
	int error = 0;
	socklen_t size = sizeof error;
	if (::getsockopt(descriptor(inHandle), SOL_SOCKET, SO_ERROR, &error, &size) != 0)
		return lastError();
	return error_code(error, boost::system::system_category());
}

void VlcSocket::setNoDelay(Handle inHandle)
{
	// Without it the request only leaves later; nothing fails.
	const int on = 1;
	::setsockopt(descriptor(inHandle), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

void VlcSocket::shutdownBoth(Handle inHandle)
{
	// Its error, a peer that has already gone included, changes nothing.
	::shutdown(descriptor(inHandle), SHUT_RDWR);
}

std::size_t VlcSocket::tryReceive(Handle inHandle, const Piece* inPieces, std::size_t inCount, error_code& outError,
                                  bool& outWouldBlock)
{
	iovec vectors[kMaxPieces];
	msghdr message = messageOf(inPieces, inCount, vectors);
	return attempt([&]() { return ::recvmsg(descriptor(inHandle), &message, 0); }, outError, outWouldBlock);
}

std::size_t VlcSocket::trySend(Handle inHandle, const Piece* inPieces, std::size_t inCount, error_code& outError,
                               bool& outWouldBlock)
{
	iovec vectors[kMaxPieces];
	const msghdr message = messageOf(inPieces, inCount, vectors);
	return attempt([&]() { return ::sendmsg(descriptor(inHandle), &message, kSendFlags); }, outError, outWouldBlock);
}

bool VlcSocket::poll(Handle inHandle, Wait inWait, Handle inConnecting, int inMilliseconds, bool& outConnectingEnded,
                     error_code& outError)
{
	// poll leaves out an entry whose descriptor is negative.
	pollfd entries[2]{};
	entries[0].fd = descriptor(inHandle);
	entries[0].events = inWait == Wait::Readable ? POLLIN : POLLOUT;
	entries[1].fd = inConnecting == kNoHandle ? -1 : descriptor(inConnecting);
	entries[1].events = POLLOUT;
	const int ready = ::poll(entries, 2, inMilliseconds);
	if (ready > 0)
	{
		outConnectingEnded = entries[1].revents != 0;
		return entries[0].revents != 0;
	}
	// An interrupted wait is waited again for what is left of the time.
	if (ready < 0 && errno != EINTR)
		outError = lastError();
	return false;
}

#endif
