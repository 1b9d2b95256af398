#include "player/VlcSocket.h"

#include <algorithm>
#include <climits>

#include <boost/beast/core/error.hpp>

namespace net = boost::asio;
using boost::system::error_code;

VlcSocket::VlcSocket(Clock::time_point inDeadline) : mDeadline(inDeadline)
{
	startUp();
}

VlcSocket::~VlcSocket()
{
	if (mHandle != kNoHandle)
		close(mHandle);
}

void VlcSocket::connect(const Endpoints& inEndpoints, error_code& outError)
{
	outError = net::error::not_found;
	for (const net::ip::tcp::endpoint& endpoint : inEndpoints)
	{
		outError = connectTo(endpoint);
		// The deadline holds for all the endpoints together.
		if (!outError || outError == boost::beast::error::timeout)
			return;
	}
}

error_code VlcSocket::connectTo(const net::ip::tcp::endpoint& inEndpoint)
{
	if (mHandle != kNoHandle)
		close(mHandle);
	error_code error;
	mHandle = open(inEndpoint.protocol().family(), error);
	if (error)
	{
		mHandle = kNoHandle;
		return error;
	}
	bool wouldBlock = false;
	error = startConnect(mHandle, inEndpoint, wouldBlock);
	if (!error && wouldBlock)
	{
		error = waitUntilReady(Wait::Connected);
		if (!error)
			error = connectResult(mHandle);
	}
	if (error)
	{
		close(mHandle);
		mHandle = kNoHandle;
		return error;
	}
	setNoDelay(mHandle);
	return {};
}

void VlcSocket::shutdown()
{
	if (mHandle != kNoHandle)
		shutdownBoth(mHandle);
}

std::size_t VlcSocket::transfer(Wait inWait, const Piece* inPieces, std::size_t inCount, error_code& outError)
{
	outError = {};
	if (inCount == 0)
		return 0;
	for (;;)
	{
		if (millisecondsLeft() == 0)
		{
			outError = boost::beast::error::timeout;
			return 0;
		}
		bool wouldBlock = false;
		const std::size_t size = inWait == Wait::Readable ? tryReceive(mHandle, inPieces, inCount, outError, wouldBlock)
		                                                  : trySend(mHandle, inPieces, inCount, outError, wouldBlock);
		if (!wouldBlock)
		{
			if (inWait == Wait::Readable && !outError && size == 0)
				outError = net::error::eof;
			return size;
		}
		outError = waitUntilReady(inWait);
		if (outError)
			return 0;
	}
}

error_code VlcSocket::waitUntilReady(Wait inWait) const
{
	for (;;)
	{
		// The wait may end a little early (an interruption, the clock's rounding): then it
		// goes on for what is left.
		const int left = millisecondsLeft();
		if (left == 0)
			return boost::beast::error::timeout;
		error_code error;
		if (poll(mHandle, inWait, left, error) || error)
			return error;
	}
}

int VlcSocket::millisecondsLeft() const
{
	const Clock::duration left = mDeadline - Clock::now();
	if (left <= Clock::duration::zero())
		return 0;
	const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(left).count();
	return static_cast<int>(std::min<decltype(milliseconds)>(milliseconds, INT_MAX));
}
