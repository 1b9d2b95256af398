#include "FakeVlcServer.h"

#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>

namespace net = boost::asio;
using tcp = net::ip::tcp;
using nlohmann::json;

namespace
{
constexpr std::size_t kOverLimitBodySize = 8 * 1024 * 1024 + 1;
constexpr std::chrono::milliseconds kTrickleInterval{100};

std::string httpAnswer(int inStatus, const std::string& inReason, const std::string& inContentType,
                       const std::string& inBody)
{
	return "HTTP/1.1 " + std::to_string(inStatus) + " " + inReason + "\r\n" +
	       "Content-Type: " + inContentType + "\r\n" +
	       "Content-Length: " + std::to_string(inBody.size()) + "\r\n" +
	       "Connection: close\r\n\r\n" + inBody;
}

// VLC writes its answers to "/art" itself: HTTP/1.0, and LF alone after every header line
// but the status line.
std::string vlcArtAnswer(const std::string& inArt)
{
	const std::string body = inArt.empty() ? "Error" : inArt;
	return std::string(inArt.empty() ? "HTTP/1.0 404 Not found\r\nContent-Type: text/plain\n"
	                                 : "HTTP/1.0 200 OK\r\nContent-Type: image/png\n") +
	       "Content-Length: " + std::to_string(body.size()) + "\n\n" + body;
}

std::string htmlPage(const std::string& inHeading)
{
	return "<html><head><title>" + inHeading + "</title></head><body><h1>" + inHeading + "</h1></body></html>\n";
}
}

// One accepted connection: reads one request, answers it as the server's mode says, and
// lives as long as an operation on its socket is pending.
class FakeVlcServer::Session : public std::enable_shared_from_this<FakeVlcServer::Session>
{
public:
	Session(FakeVlcServer& inServer, tcp::socket inSocket)
		: mServer(inServer), mSocket(std::move(inSocket)), mTimer(mSocket.get_executor())
	{
	}

	void start()
	{
		net::async_read_until(mSocket, mBuffer, "\r\n\r\n",
			[self = shared_from_this()](boost::system::error_code inError, std::size_t) {
				if (!inError)
					self->answer();
			});
	}

	void close()
	{
		boost::system::error_code ignored;
		mSocket.close(ignored);
	}

private:
	void answer()
	{
		const auto data = mBuffer.data();
		const std::string request(net::buffers_begin(data), net::buffers_end(data));
		mBuffer.consume(mBuffer.size());
		Answer answer = mServer.answerFor(request);
		mBytes = std::move(answer.bytes);
		if (answer.mode == Mode::NeverAnswer)
		{
			mServer.hold(shared_from_this());
			drain();
		}
		else if (answer.mode == Mode::Trickle)
			trickle();
		else
			net::async_write(mSocket, net::buffer(mBytes),
				[self = shared_from_this(), mode = answer.mode](boost::system::error_code inError, std::size_t) {
					if (inError)
						return;
					if (mode == Mode::ResetAfterAnswer)
						self->reset();
					else
						self->finish();
				});
	}

	// Closes with a reset instead of the orderly end, so that the peer's socket is no longer connected.
	void reset()
	{
		boost::system::error_code ignored;
		mSocket.set_option(net::socket_base::linger(true, 0), ignored);
		mSocket.close(ignored);
	}

	// Sends one more byte of the answer after a pause, until all of it is out or the peer left.
	void trickle()
	{
		if (mSent == mBytes.size())
			return finish();
		mTimer.expires_after(kTrickleInterval);
		mTimer.async_wait([self = shared_from_this()](boost::system::error_code inError) {
			if (inError)
				return;
			net::async_write(self->mSocket, net::buffer(&self->mBytes[self->mSent], 1),
				[self](boost::system::error_code inWriteError, std::size_t) {
					if (inWriteError)
						return;
					++self->mSent;
					self->trickle();
				});
		});
	}

	// Ends the answer and waits for the peer to close its side, so no reset cuts the answer short.
	void finish()
	{
		boost::system::error_code ignored;
		mSocket.shutdown(tcp::socket::shutdown_send, ignored);
		drain();
	}

	// Reads and drops whatever comes until the peer closes the connection.
	void drain()
	{
		mSocket.async_read_some(mBuffer.prepare(4096),
			[self = shared_from_this()](boost::system::error_code inError, std::size_t inSize) {
				if (inError)
					return;
				self->mBuffer.commit(inSize);
				self->mBuffer.consume(inSize);
				self->drain();
			});
	}

	FakeVlcServer& mServer;
	tcp::socket mSocket;
	net::steady_timer mTimer;
	net::streambuf mBuffer;
	std::string mBytes;
	std::size_t mSent = 0;
};

FakeVlcServer::FakeVlcServer()
	: mAcceptor(mIoContext, tcp::endpoint(net::ip::make_address("127.0.0.1"), 0)),
	  mStatusBody(sampleStatus().dump()), mPlaylist(playlistOf(3, 1))
{
	mPort = mAcceptor.local_endpoint().port();
	accept();
	mThread = std::thread([this] { mIoContext.run(); });
}

FakeVlcServer::~FakeVlcServer()
{
	mIoContext.stop();
	mThread.join();
}

unsigned short FakeVlcServer::port() const
{
	return mPort;
}

std::string FakeVlcServer::portText() const
{
	return std::to_string(mPort);
}

void FakeVlcServer::setMode(Mode inMode)
{
	std::lock_guard<std::mutex> lock(mMutex);
	mMode = inMode;
}

void FakeVlcServer::setNextModes(const std::vector<Mode>& inModes)
{
	std::lock_guard<std::mutex> lock(mMutex);
	mNextModes.assign(inModes.begin(), inModes.end());
}

void FakeVlcServer::setStatusDocument(const json& inDocument)
{
	std::lock_guard<std::mutex> lock(mMutex);
	mNextBodies.clear();
	mStatusBody = inDocument.dump();
}

void FakeVlcServer::setNextDocuments(const std::vector<json>& inDocuments)
{
	std::lock_guard<std::mutex> lock(mMutex);
	mNextBodies.clear();
	for (const json& document : inDocuments)
		mNextBodies.push_back(document.dump());
}

void FakeVlcServer::setRawAnswer(const std::string& inBytes)
{
	std::lock_guard<std::mutex> lock(mMutex);
	mRawAnswer = inBytes;
}

void FakeVlcServer::setPlaylist(const std::string& inBody)
{
	std::lock_guard<std::mutex> lock(mMutex);
	mPlaylist = inBody;
}

std::string FakeVlcServer::playlistOf(std::size_t inItems, std::size_t inCurrent)
{
	// Written as VLC 3's Lua writes it: members in no fixed order, two spaces a level.
	std::string items;
	for (std::size_t position = 1; position <= inItems; ++position)
	{
		const std::string number = std::to_string(position);
		items += std::string(position == 1 ? "" : ",") + "{\n          \"type\":\"leaf\",\n          \"duration\":" +
		         std::to_string(60 + position) + ",\n          \"name\":\"Item " + number + "\",\n" +
		         (position == inCurrent ? "          \"current\":\"current\",\n" : "") +
		         "          \"uri\":\"file:///media/item-" + number + ".ogg\",\n          \"ro\":\"rw\",\n" +
		         "          \"id\":\"" + std::to_string(9 + position) + "\"\n        }";
	}
	return "{\n  \"type\":\"node\",\n  \"name\":\"\",\n  \"children\":[{\n      \"type\":\"node\",\n"
	       "      \"name\":\"Playlist\",\n      \"children\":[" + items + "],\n      \"ro\":\"ro\",\n      \"id\":\"1\"\n"
	       "    },{\n      \"type\":\"node\",\n      \"name\":\"Media Library\",\n      \"children\":[{\"type\":\"leaf\","
	       "\"name\":\"In the library\",\"id\":\"99\",\"uri\":\"file:///library.ogg\",\"duration\":5}],\n"
	       "      \"ro\":\"ro\",\n      \"id\":\"2\"\n    }],\n  \"ro\":\"rw\",\n  \"id\":\"0\"\n}";
}

void FakeVlcServer::setArt(const std::string& inBytes)
{
	std::lock_guard<std::mutex> lock(mMutex);
	mArt = inBytes;
}

std::vector<std::string> FakeVlcServer::requests() const
{
	std::lock_guard<std::mutex> lock(mMutex);
	return mRequests;
}

std::size_t FakeVlcServer::requestCount() const
{
	std::lock_guard<std::mutex> lock(mMutex);
	return mRequests.size();
}

std::size_t FakeVlcServer::connectionCount() const
{
	std::lock_guard<std::mutex> lock(mMutex);
	return mConnections;
}

std::size_t FakeVlcServer::silentConnectionCount() const
{
	std::lock_guard<std::mutex> lock(mMutex);
	return mSilentConnections;
}

bool FakeVlcServer::waitForRequests(std::size_t inCount, std::chrono::milliseconds inTimeout) const
{
	std::unique_lock<std::mutex> lock(mMutex);
	return mRequestArrived.wait_for(lock, inTimeout, [&] { return mRequests.size() >= inCount; });
}

void FakeVlcServer::hangUp()
{
	net::post(mIoContext, [this] {
		std::vector<std::weak_ptr<Session>> held;
		{
			std::lock_guard<std::mutex> lock(mMutex);
			held.swap(mHeld);
		}
		for (const std::weak_ptr<Session>& session : held)
			if (const std::shared_ptr<Session> alive = session.lock())
				alive->close();
	});
}

void FakeVlcServer::hold(const std::shared_ptr<Session>& inSession)
{
	std::lock_guard<std::mutex> lock(mMutex);
	mHeld.push_back(inSession);
}

void FakeVlcServer::accept()
{
	mAcceptor.async_accept([this](boost::system::error_code inError, tcp::socket inSocket) {
		if (inError)
			return;
		// What a connection is shows once it is readable: the first bytes of a request, or an
		// end without any.
		auto socket = std::make_shared<tcp::socket>(std::move(inSocket));
		socket->async_wait(tcp::socket::wait_read, [this, socket](boost::system::error_code inWaitError) {
			if (!inWaitError)
				serve(std::move(*socket));
		});
		accept();
	});
}

void FakeVlcServer::serve(tcp::socket inSocket)
{
	boost::system::error_code error;
	const bool silent = inSocket.available(error) == 0 || error;
	Mode mode;
	{
		std::lock_guard<std::mutex> lock(mMutex);
		++(silent ? mSilentConnections : mConnections);
		mode = mMode;
	}
	if (silent || mode == Mode::CloseAtOnce)
		inSocket.close(error);
	else
		std::make_shared<Session>(*this, std::move(inSocket))->start();
}

FakeVlcServer::Answer FakeVlcServer::answerFor(const std::string& inRequest)
{
	std::lock_guard<std::mutex> lock(mMutex);
	mRequests.push_back(inRequest);
	mRequestArrived.notify_all();

	Mode mode = mMode;
	if (!mNextModes.empty())
	{
		mode = mNextModes.front();
		mNextModes.pop_front();
	}
	const std::string kJson = "application/json";
	const bool browse = inRequest.rfind("GET /requests/browse.json", 0) == 0;
	if (mode == Mode::Status && !mNextBodies.empty() && inRequest.rfind("GET /art", 0) != 0 &&
	    inRequest.rfind("GET /requests/playlist.json", 0) != 0 && !browse)
	{
		mStatusBody = std::move(mNextBodies.front());
		mNextBodies.pop_front();
	}
	switch (mode)
	{
	case Mode::Unauthorized:
		return {mode, httpAnswer(401, "Unauthorized", "text/html", htmlPage("401 Unauthorized"))};
	case Mode::Forbidden:
		return {mode, httpAnswer(403, "Forbidden", "text/html", htmlPage("403 Forbidden"))};
	case Mode::UnusualStatus:
		return {mode, httpAnswer(299, "Whatever", kJson, mStatusBody)};
	case Mode::NotJson:
		return {mode, httpAnswer(200, "OK", "text/html", htmlPage("Error loading /requests/status.json"))};
	case Mode::Oversized:
		return {mode, httpAnswer(200, "OK", kJson, std::string(kOverLimitBodySize, ' '))};
	case Mode::Raw:
		return {mode, mRawAnswer};
	case Mode::Status:
		if (inRequest.rfind("GET /requests/playlist.json", 0) == 0)
			return {mode, httpAnswer(200, "OK", kJson, mPlaylist)};
		// VLC's listing of no folder, as it answers a command sent there.
		if (browse)
			return {mode, httpAnswer(200, "OK", "text/plain", "{\n  \"element\":[]\n}")};
		if (inRequest.rfind("GET /art", 0) != 0)
			return {mode, httpAnswer(200, "OK", kJson, mStatusBody)};
		return {mode, vlcArtAnswer(mArt)};
	default:
		return {mode, httpAnswer(200, "OK", kJson, mStatusBody)};
	}
}

json FakeVlcServer::sampleStatus()
{
	return json::parse(R"doc({
		"fullscreen": false, "aspectratio": "default", "audiodelay": 0, "apiversion": 3,
		"currentplid": 4, "time": 7, "volume": 256, "length": 20, "random": false,
		"audiofilters": {"filter_0": ""}, "rate": 1, "videoeffects": {"hue": 0, "saturation": 1,
		"contrast": 1, "brightness": 1, "gamma": 1}, "state": "playing", "loop": true,
		"version": "3.0.24 Vetinari", "position": 0.35, "repeat": false, "subtitledelay": 0,
		"equalizer": [],
		"information": {"chapter": 0, "chapters": [], "title": 0, "titles": [],
			"category": {
				"meta": {"title": "Sample Title", "artist": "Sample Artist", "album": "Sample Album",
				         "filename": "sample.ogg", "artwork_url": "file:///tmp/cover.png"},
				"Stream 0": {"Type": "Audio", "Codec": "Vorbis Audio (vorb)", "Channels": "Mono",
				             "Sample rate": "44100 Hz"}
			}
		},
		"stats": {"inputbitrate": 0, "decodedaudio": 300}
	})doc");
}
