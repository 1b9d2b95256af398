#include "host/BufferedSocket.h"

#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>

namespace
{
// The first byte of a final close frame and of a final pong (RFC 6455, section 5.2). The
// stream writes each control frame whole, in one write.
constexpr unsigned char kCloseFrameStart = 0x88;
constexpr unsigned char kPongFrameStart = 0x8A;

unsigned char firstByte(const std::string& inBytes)
{
	return inBytes.empty() ? 0 : static_cast<unsigned char>(inBytes.front());
}
}

BufferedSocket::BufferedSocket(boost::asio::io_context& inContext) : mSocket(inContext), mCloseTimer(inContext) {}

boost::system::error_code BufferedSocket::TakeFromStream(std::string inBytes)
{
	if (mFailed || !mSocket.is_open())
		return boost::asio::error::operation_aborted;
	const unsigned char first = firstByte(inBytes);
	// Dropped: the owner sends its own pongs.
	if (first == kPongFrameStart && mDropPongs)
		return {};
	if (first == kCloseFrameStart)
		StartCloseLimit();
	Write(std::move(inBytes));
	return {};
}

void BufferedSocket::StartCloseLimit()
{
	if (mCloseLimitStarted)
		return;
	mCloseLimitStarted = true;
	mCloseTimer.expires_after(mCloseLimit);
	mCloseTimer.async_wait([this](const boost::system::error_code& inError) {
		// A cancelled wait means that the socket has been closed already.
		if (!inError)
			Close();
	});
}

void BufferedSocket::Write(std::string inFrames)
{
	if (mFailed || inFrames.empty())
		return;
	if (mPending.empty())
		mPending.swap(inFrames);
	else
		mPending += inFrames;
	Flush();
}

void BufferedSocket::Flush()
{
	if (!mWriting.empty() || mPending.empty())
		return;
	mWriting.swap(mPending);
	boost::asio::async_write(mSocket, boost::asio::buffer(mWriting),
	                         [this](const boost::system::error_code& inError, std::size_t /* inWritten */) {
		                         mWriting.clear();
		                         if (inError)
		                         {
			                         // The stream's read hears of the broken connection itself.
			                         mFailed = true;
			                         mPending.clear();
			                         return;
		                         }
		                         Flush();
	                         });
}

void BufferedSocket::Close()
{
	mFailed = true;
	mPending.clear();
	mCloseTimer.cancel();
	boost::system::error_code ignored;
	mSocket.close(ignored);
}

void BufferedSocket::Complete(std::unique_ptr<Completion> inCompletion)
{
	mCompletions.push_back(std::move(inCompletion));
	if (mCompletionsPosted)
		return;
	mCompletionsPosted = true;
	boost::asio::post(mSocket.get_executor(), [this] { CallCompletions(); });
}

void BufferedSocket::CallCompletions()
{
	while (!mCompletions.empty())
	{
		const std::unique_ptr<Completion> completion = std::move(mCompletions.front());
		mCompletions.pop_front();
		completion->Call();
	}
	mCompletionsPosted = false;
}
