#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <nlohmann/json.hpp>

// An HTTP server inside the test process that plays VLC's web interface.
//
// It listens on 127.0.0.1 on a free port and serves on a thread of its own until it is
// destroyed. Every connection is answered once, according to the mode in force when its
// request arrived, and then closed. The raw bytes of every request are kept.
//
//     FakeVlcServer vlc;                     // answers 200 with sampleStatus()
//     client.setPort(vlc.portText());
//     vlc.setStatusDocument(myDocument);     // later answers carry this document
//     vlc.setArt(pngBytes);                  // "/art" answers these bytes, as image/png
//     vlc.setPlaylist(FakeVlcServer::playlistOf(12, 3));  // "/requests/playlist.json"
//     vlc.setMode(FakeVlcServer::Mode::Unauthorized);
//     ASSERT_TRUE(vlc.waitForRequests(1));
//     EXPECT_EQ(vlc.requests()[0], "GET /requests/status.json HTTP/1.1\r\n...");
//
// All operations may be called from any thread.
class FakeVlcServer
{
public:
	enum class Mode
	{
		Status,         // 200 with the status document, as VLC answers every good request; for
		                // "/art", 200 with the art bytes, or 404 while there are none, both
		                // written as VLC writes them (header lines ended by LF alone); for
		                // "/requests/browse.json", VLC's empty listing
		Unauthorized,   // 401, as VLC answers a wrong or missing password
		Forbidden,      // 403
		UnusualStatus,  // 299, a code without a standard reason phrase
		CloseAtOnce,    // closes each connection as soon as its request begins to arrive, reading nothing
		NeverAnswer,    // reads the request, then keeps the connection open in silence
		NotJson,        // 200 with an HTML page, as VLC answers some of its errors
		Oversized,      // 200 with a body one byte over 8 MiB
		Trickle,        // 200 with the status document, one byte every 100 ms
		Raw,            // sends the bytes given to setRawAnswer() as they are, then closes
		ResetAfterAnswer,  // 200 with the status document, then resets the connection at once
	};

	FakeVlcServer();
	~FakeVlcServer();

	FakeVlcServer(const FakeVlcServer&) = delete;
	FakeVlcServer& operator=(const FakeVlcServer&) = delete;

	unsigned short port() const;
	std::string portText() const;

	void setMode(Mode inMode);
	// The next requests, one each, are answered in these modes; then setMode's mode applies
	// again. CloseAtOnce acts before a request arrives, so it cannot be one of them.
	void setNextModes(const std::vector<Mode>& inModes);
	void setStatusDocument(const nlohmann::json& inDocument);
	// The next status answers carry these documents, one each, and the last stays the status
	// document: VLC that moves on after a command, say.
	void setNextDocuments(const std::vector<nlohmann::json>& inDocuments);
	void setRawAnswer(const std::string& inBytes);
	// Bytes of any kind (NUL bytes included) that "/art" answers with; empty for a 404.
	void setArt(const std::string& inBytes);
	// Ends every connection held in silence (Mode::NeverAnswer) so far, as a VLC that quits
	// would: the client waiting for the answer sees the connection end at once instead of
	// waiting out its time limit. Later requests are answered as the modes say.
	void hangUp();

	// The body that "/requests/playlist.json" answers with in Mode::Status (the other modes
	// answer it as they answer the status); playlistOf(3, 1) unless set.
	void setPlaylist(const std::string& inBody);

	// The request bytes (header and whatever followed it) of every request so far, in order
	// of arrival. Connections closed at once (Mode::CloseAtOnce) record no request.
	std::vector<std::string> requests() const;
	std::size_t requestCount() const;
	// The connections that carried bytes: those that the client ended without sending any (the
	// wake-up connections that the client opens beside a request) are counted apart.
	std::size_t connectionCount() const;
	std::size_t silentConnectionCount() const;
	// Waits until at least inCount requests have arrived; false if the time ran out first.
	bool waitForRequests(std::size_t inCount,
	                     std::chrono::milliseconds inTimeout = std::chrono::milliseconds(5000)) const;

	// A status document shaped like VLC 3's, playing "Sample Title" by "Sample Artist".
	static nlohmann::json sampleStatus();
	// A playlist document as VLC 3 writes it (pretty-printed, ids as texts, the media library
	// after the playlist) with inItems items named "Item 1", "Item 2", … of ids 10, 11, …, the
	// one at position inCurrent (from 1; 0 for none) marked current.
	static std::string playlistOf(std::size_t inItems, std::size_t inCurrent);

	struct Answer
	{
		Mode mode;
		std::string bytes;
	};

private:
	class Session;

	void accept();
	void hold(const std::shared_ptr<Session>& inSession);
	// Serves a connection whose first bytes have arrived, or records it as silent.
	void serve(boost::asio::ip::tcp::socket inSocket);
	Answer answerFor(const std::string& inRequest);

	boost::asio::io_context mIoContext;
	boost::asio::ip::tcp::acceptor mAcceptor;
	unsigned short mPort = 0;

	mutable std::mutex mMutex;
	mutable std::condition_variable mRequestArrived;
	Mode mMode = Mode::Status;
	std::deque<Mode> mNextModes;
	std::string mStatusBody;
	std::deque<std::string> mNextBodies;
	std::string mRawAnswer;
	std::string mArt;
	std::string mPlaylist;
	std::vector<std::string> mRequests;
	std::size_t mConnections = 0;
	std::size_t mSilentConnections = 0;
	std::vector<std::weak_ptr<Session>> mHeld;  // the connections held in silence

	std::thread mThread;
};
