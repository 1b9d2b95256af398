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
	endWakeUp();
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
	mPeer = inEndpoint;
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
			mSent = mSent || (inWait == Wait::Writable && size != 0);
			return size;
		}
		if (inWait == Wait::Readable && mSent && mWakeUps == 0)
			startWakeUp();
		outError = waitUntilReady(inWait);
		if (outError)
			return 0;
	}
}

error_code VlcSocket::waitUntilReady(Wait inWait)
{
	for (;;)
	{
		// The wait may end a little early (an interruption, the clock's rounding, the wake-up
		// connection): then it goes on for what is left.
		const int left = millisecondsLeft();
		if (left == 0)
			return boost::beast::error::timeout;
		const int wait = wakeUpWait(left);
		bool wakeUpConnectDone = false;
		error_code error;
		const bool ready =
			poll(mHandle, inWait, mWakeUpConnecting ? mWakeUp : kNoHandle, wait, wakeUpConnectDone, error);
		if (wakeUpConnectDone)
			wakeUpConnectEnded();
		if (ready || error)
		{
			// The answer has begun to arrive (or the socket has failed): VLC is awake.
			if (inWait == Wait::Readable)
			{
				mAnswerBegun = true;
				mSecondWakeUpAt.reset();
			}
			endWakeUp();
			return error;
		}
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

// Why VLC 3's web server needs waking. Its host thread serves every client in one loop around
// poll. The turn of the loop that finds a request complete runs the request's handler and
// makes the answer, but leaves that client's socket out of the poll that ends the turn; and
// while any client is left out, that poll waits up to 20 ms for the listening socket and the
// other clients. Only the next turn polls the client as writable and sends the answer. So
// with nothing else going on an answer leaves 20 ms late, whatever the machine's speed.
//
// Any socket of that poll that becomes ready ends the wait: a connection arriving on the
// listening socket, or the end of one accepted earlier. So after the request is out, a second
// connection to the same address, which sends nothing and is closed once it has connected,
// wakes that poll: VLC accepts it, reads the end of the stream before a single byte of a
// request, and drops it without running any handler, so no command reaches VLC. The wait may
// begin only after the connection has been accepted (VLC reads a request over a few turns of
// its loop, and a thread that slept may wake after the connection has arrived); so the
// connection is kept open for a moment after its connect ends (kWakeUpHold), and its end,
// too, can come once VLC's wait has begun. It is closed as soon as the answer begins to
// arrive, and at the latest with this socket.
//
// Now and then VLC takes both the arrival and the end before its wait begins (about one
// request in a hundred, measured against VLC 3.0 at 50 requests a second), and then waits the
// whole 20 ms: so while no byte of the answer has come kSecondWakeUpAfter after the first
// wake-up ended, a second one follows, which meets the wait. Never more than two: a server
// that answers late for its own reasons gets two empty connections and no more.
//
// What it relies on: that the request's bytes reach the server before the second connection
// does (the same address, the request sent first), and a server that accepts connections
// while it prepares an answer and drops one that ends without a byte, as VLC does; for
// another server, or a VLC that answers
// at once, it costs one connect and nothing else. It never delays the answer (the waits watch
// the request's socket first and the wake-up's only beside it), and none of its failures
// (refused, unreachable, still connecting when the answer is in) is reported: the request's
// outcome is that of its own connection alone.
void VlcSocket::startWakeUp()
{
	++mWakeUps;
	mSecondWakeUpAt.reset();
	error_code error;
	mWakeUp = open(mPeer.protocol().family(), error);
	if (mWakeUp == kNoHandle)
		return;
	bool wouldBlock = false;
	if (startConnect(mWakeUp, mPeer, wouldBlock))
		return endWakeUp();
	mWakeUpConnecting = wouldBlock;
	mWakeUpUntil = Clock::now() + kWakeUpHold;
}

void VlcSocket::wakeUpConnectEnded()
{
	mWakeUpConnecting = false;
	if (connectResult(mWakeUp))
		return endWakeUp();
	mWakeUpUntil = Clock::now() + kWakeUpHold;
}

void VlcSocket::endWakeUp()
{
	if (mWakeUp != kNoHandle)
		close(mWakeUp);
	mWakeUp = kNoHandle;
	mWakeUpConnecting = false;
}

int VlcSocket::wakeUpWait(int inLeft)
{
	const Clock::time_point now = Clock::now();
	if (mWakeUp == kNoHandle && mSecondWakeUpAt && *mSecondWakeUpAt <= now)
		startWakeUp();
	if (mWakeUpConnecting)
		return inLeft;
	Clock::time_point until;
	if (mWakeUp != kNoHandle)
	{
		if (mWakeUpUntil > now)
			until = mWakeUpUntil;
		else
		{
			// Held long enough: closed, and the second one due a moment later.
			endWakeUp();
			if (mWakeUps < kMaxWakeUps && !mAnswerBegun)
				mSecondWakeUpAt = now + kSecondWakeUpAfter;
			if (!mSecondWakeUpAt)
				return inLeft;
			until = *mSecondWakeUpAt;
		}
	}
	else if (mSecondWakeUpAt)
		until = *mSecondWakeUpAt;
	else
		return inLeft;
	const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
	return static_cast<int>(std::clamp<decltype(milliseconds)>(milliseconds, 1, inLeft));
}
