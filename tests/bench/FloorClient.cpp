#include "FloorClient.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ThreadClock.h"
#include "common/Base64.h"

namespace
{
// A text frame as a WebSocket client sends it: masked with a fresh key (drawn here from a
// xorshift generator, the cheapest source there is).
void appendMaskedTextFrame(const std::string& inText, std::uint32_t& ioRandom, std::string& outFrames)
{
	outFrames += static_cast<char>(0x81);
	const std::size_t size = inText.size();
	if (size < 126)
		outFrames += static_cast<char>(0x80 | size);
	else if (size < 65536)
	{
		outFrames += static_cast<char>(0x80 | 126);
		outFrames += static_cast<char>(size >> 8);
		outFrames += static_cast<char>(size & 0xFF);
	}
	else
	{
		outFrames += static_cast<char>(0x80 | 127);
		for (int shift = 56; shift >= 0; shift -= 8)
			outFrames += static_cast<char>((static_cast<unsigned long long>(size) >> shift) & 0xFF);
	}
	ioRandom ^= ioRandom << 13;
	ioRandom ^= ioRandom >> 17;
	ioRandom ^= ioRandom << 5;
	const unsigned char mask[4] = {static_cast<unsigned char>(ioRandom), static_cast<unsigned char>(ioRandom >> 8),
	                               static_cast<unsigned char>(ioRandom >> 16), static_cast<unsigned char>(ioRandom >> 24)};
	outFrames.append(reinterpret_cast<const char*>(mask), 4);
	const std::size_t start = outFrames.size();
	outFrames.resize(start + size);
	char* out = &outFrames[start];
	for (std::size_t i = 0; i < size; ++i)
		out[i] = static_cast<char>(inText[i] ^ mask[i % 4]);
}

sockaddr_in loopbackAddress(const std::string& inHost, unsigned short inPort)
{
	sockaddr_in address{};
	address.sin_family = AF_INET;
	address.sin_port = htons(inPort);
	inet_pton(AF_INET, inHost.c_str(), &address.sin_addr);
	return address;
}

bool writeAll(int inSocket, const char* inData, std::size_t inSize)
{
	while (inSize > 0)
	{
		const ssize_t written = ::send(inSocket, inData, inSize, MSG_NOSIGNAL);
		if (written <= 0)
			return false;
		inData += written;
		inSize -= static_cast<std::size_t>(written);
	}
	return true;
}

// One wake-up connection to the same address that sends nothing, closed when the answer
// begins to arrive or a millisecond after it connected.
void wakeUpOnce(int inConnection, const sockaddr_in& inAddress)
{
	const int wakeUp = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
	if (wakeUp < 0)
		return;
	if (::connect(wakeUp, reinterpret_cast<const sockaddr*>(&inAddress), sizeof(inAddress)) == 0 || errno == EINPROGRESS)
	{
		pollfd entries[2] = {{inConnection, POLLIN, 0}, {wakeUp, POLLOUT, 0}};
		int wait = -1;
		while (::poll(entries, 2, wait) > 0 && entries[0].revents == 0)
		{
			entries[1].fd = -1;  // connected or refused: held a millisecond more at most
			wait = 1;
		}
	}
	::close(wakeUp);
}

// Wakes the server as the plugin's VLC client does once its request is out and the answer is
// not in yet (VLC's web server otherwise holds the answer for the end of a 20 ms wait): one
// wake-up, and a second when the answer has not begun 2 ms after the first ended.
void wakeUp(int inConnection, const sockaddr_in& inAddress)
{
	pollfd answer{inConnection, POLLIN, 0};
	if (::poll(&answer, 1, 0) != 0)
		return;
	wakeUpOnce(inConnection, inAddress);
	if (::poll(&answer, 1, 2) == 0)
		wakeUpOnce(inConnection, inAddress);
}

// The body's length from the header's Content-Length field; -1 without one.
long contentLength(const char* inHeader, std::size_t inSize)
{
	static const char kField[] = "\r\nContent-Length:";
	const char* end = inHeader + inSize;
	for (const char* at = inHeader; at + sizeof(kField) - 1 <= end; ++at)
		if (strncasecmp(at, kField, sizeof(kField) - 1) == 0)
			return std::strtol(at + sizeof(kField) - 1, nullptr, 10);
	return -1;
}
}

FloorClient::FloorClient(const std::string& inHost, const std::string& inPort, const std::string& inPassword)
	: mHost(inHost), mPort(static_cast<unsigned short>(std::atoi(inPort.c_str()))), mAnswer(64 * 1024)
{
	// The plugin's request, byte for byte.
	mRequest = "GET /requests/status.json HTTP/1.1\r\nHost: " + inHost +
	           "\r\nUser-Agent: Boost.Beast/300\r\nAuthorization: Basic " +
	           Base64::Encode(":" + inPassword) + "\r\n\r\n";

	const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
	sockaddr_in address = loopbackAddress("127.0.0.1", 0);
	socklen_t length = sizeof(address);
	if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
	    ::listen(listener, 1) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
	{
		if (listener >= 0)
			::close(listener);
		return;
	}
	mSink = ::socket(AF_INET, SOCK_STREAM, 0);
	if (::connect(mSink, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
	{
		::close(mSink);
		mSink = -1;
		::close(listener);
		return;
	}
	const int one = 1;
	::setsockopt(mSink, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
	mDrainer = std::thread([this, listener]() { drain(listener); });
	mWriter = std::thread([this]() { write(); });
}

FloorClient::~FloorClient()
{
	{
		std::lock_guard<std::mutex> lock(mHandOverMutex);
		mWriterStopping = true;
	}
	mHandedOver.notify_one();
	if (mWriter.joinable())
		mWriter.join();
	mStopping = true;
	if (mSink >= 0)
		::shutdown(mSink, SHUT_RDWR);
	if (mDrainer.joinable())
		mDrainer.join();
	if (mSink >= 0)
		::close(mSink);
}

// The application's side: reads what the sink gets and forgets it.
void FloorClient::drain(int inListener)
{
	const int connection = ::accept(inListener, nullptr, nullptr);
	::close(inListener);
	if (connection < 0)
		return;
	std::vector<char> buffer(256 * 1024);
	while (!mStopping && ::read(connection, buffer.data(), buffer.size()) > 0)
	{
	}
	::close(connection);
}

void FloorClient::setFrames(const std::vector<std::string>& inTexts)
{
	std::lock_guard<std::mutex> lock(mFramesMutex);
	mTexts = inTexts;
}

bool FloorClient::poll()
{
	return request(true) && writeFrames();
}

// From either thread: the one that polls, or the writer.
bool FloorClient::writeFrames()
{
	std::lock_guard<std::mutex> lock(mFramesMutex);
	mFrames.clear();
	for (const std::string& text : mTexts)
		appendMaskedTextFrame(text, mRandom, mFrames);
	return writeAll(mSink, mFrames.data(), mFrames.size());
}

bool FloorClient::pollHandingOver()
{
	if (!request(true))
		return false;
	{
		std::lock_guard<std::mutex> lock(mHandOverMutex);
		mFramesWaiting = true;
	}
	mHandedOver.notify_one();
	return true;
}

// The writer thread: sleeps until frames are handed over, writes them, and keeps its CPU time
// from the end of the write before.
void FloorClient::write()
{
	std::uint64_t lastEnd = threadCpuNanoseconds();
	std::unique_lock<std::mutex> lock(mHandOverMutex);
	for (;;)
	{
		mHandedOver.wait(lock, [this]() { return mFramesWaiting || mWriterStopping; });
		if (mWriterStopping)
			return;
		mFramesWaiting = false;
		lock.unlock();
		// A failed write shows in the plugin's own frames, which the benchmark checks; here it
		// only ends this poll's write early.
		writeFrames();
		const std::uint64_t end = threadCpuNanoseconds();
		mWriterNanoseconds = end - lastEnd;
		lastEnd = end;
		lock.lock();
	}
}

bool FloorClient::bareRequest()
{
	return request(false);
}

bool FloorClient::request(bool inWakeUp)
{
	const int connection = ::socket(AF_INET, SOCK_STREAM, 0);
	if (connection < 0)
		return false;
	const sockaddr_in address = loopbackAddress(mHost, mPort);
	const int one = 1;
	::setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
	bool answered = false;
	if (::connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
	    writeAll(connection, mRequest.data(), mRequest.size()))
	{
		if (inWakeUp)
			wakeUp(connection, address);
		// Reads until the header and the body it announces are in, or the peer closes.
		std::size_t received = 0;
		long wanted = -1;
		for (;;)
		{
			if (received == mAnswer.size())
				mAnswer.resize(2 * mAnswer.size());
			const ssize_t got = ::read(connection, mAnswer.data() + received, mAnswer.size() - received);
			if (got <= 0)
			{
				answered = received > 0;
				break;
			}
			received += static_cast<std::size_t>(got);
			if (wanted < 0)
			{
				const char* data = mAnswer.data();
				for (std::size_t i = 3; i < received; ++i)
					if (data[i] == '\n' && data[i - 1] == '\r' && data[i - 2] == '\n' && data[i - 3] == '\r')
					{
						const long body = contentLength(data, i);
						wanted = body < 0 ? -1 : static_cast<long>(i + 1) + body;
						break;
					}
			}
			if (wanted >= 0 && received >= static_cast<std::size_t>(wanted))
			{
				answered = true;
				break;
			}
		}
		mAnswerBytes = received;
		answered = answered && received > 12 && std::memcmp(mAnswer.data() + 9, "200", 3) == 0;
	}
	::close(connection);
	return answered;
}
