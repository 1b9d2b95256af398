#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// An HTTP answer read as leniently as VLC's "/art" answers need: VLC ends their status line
// with CR LF but each header line after it with LF alone, which a strict HTTP parser refuses.
// Either ending is taken on every line; everything else is checked.
//
//     std::string received;             // grows with each read
//     unsigned status; std::string body, failure;
//     switch (LooseHttpAnswer::parse(received, peerClosed, 4 << 20, status, body, failure)) ...
class LooseHttpAnswer
{
public:
	enum class Progress
	{
		Incomplete,  // more bytes are needed (at the connection's end: a partial message)
		Complete,    // outStatus and outBody hold the answer
		Failed,      // outFailure says what is wrong
	};

	// Judges the bytes received so far; inEnded tells that the peer closed the connection
	// after them. Without a Content-Length field the body runs to the connection's end.
	static Progress parse(const std::string& inBytes, bool inEnded, std::uint64_t inBodyLimit, unsigned& outStatus,
	                      std::string& outBody, std::string& outFailure);

	static constexpr std::size_t kHeaderLimit = 8192;
};
