#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include <boost/asio/io_context.hpp>

// I/O contexts kept from one exchange with VLC to the next, so that a request does not build
// and tear down a reactor of its own (an epoll set, an event descriptor, a timer descriptor)
// each time. A thread takes one for an exchange and gives it back, idle, when done; contexts
// beyond kMaxIdle are dropped. Safe to use from any thread.
//
//     VlcIoContextPool pool;
//     std::unique_ptr<boost::asio::io_context> context = pool.take();
//     ... run the exchange's operations on *context until none is left ...
//     pool.giveBack(std::move(context));
class VlcIoContextPool
{
public:
	// The poll timer and the request worker each make one exchange at a time.
	static constexpr std::size_t kMaxIdle = 4;

	std::unique_ptr<boost::asio::io_context> take();
	// inContext has no work left; it is made ready to run again.
	void giveBack(std::unique_ptr<boost::asio::io_context> inContext);

private:
	std::mutex mMutex;
	std::vector<std::unique_ptr<boost::asio::io_context>> mIdle;
};
