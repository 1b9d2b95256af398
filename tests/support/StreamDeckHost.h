#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Plays the Stream Deck application in a test: a WebSocket server on 127.0.0.1 that
// the plugin connects to.
//
// - Listens on a free port from construction on (port()); runs on its own thread.
// - Takes the first connection as the plugin's; later connection attempts are counted
//   (connectionCount()) and closed at once.
// - Records every text frame that the plugin sends, in order of arrival. All accessors
//   may be called from any thread.
// - sendText/sendBinary/sendRaw/close/drop are queued and done in order on the server's
//   thread; they do nothing when no connection is open.
// - pauseReading() plays an application that stops reading: the frames already read stay
//   recorded, later ones wait in the plugin and the kernel until resumeReading().
// - The destructor closes everything and joins the thread.
//
//   StreamDeckHost host;
//   ... start the plugin with "-port", std::to_string(host.port()) ...
//   auto registration = host.waitForFrame();            // the first frame
//   const std::size_t seen = host.frames().size();
//   host.sendText(R"({"event":"keyDown","context":"c"})");
//   auto reply = host.waitForFrame(StreamDeckHost::hasEvent("setState"), seen);
class StreamDeckHost
{
public:
	using Predicate = std::function<bool(const std::string& frame)>;
	static constexpr std::chrono::milliseconds kDefaultTimeout{10000};

	StreamDeckHost();
	~StreamDeckHost();

	StreamDeckHost(const StreamDeckHost&) = delete;
	StreamDeckHost& operator=(const StreamDeckHost&) = delete;

	unsigned short port() const;

	// True once a plugin has completed the WebSocket opening handshake.
	bool waitForConnection(std::chrono::milliseconds timeout = kDefaultTimeout);
	// The resource that the plugin's opening handshake asked for ("/"), and its Host header.
	std::string requestTarget() const;
	std::string requestHost() const;
	// TCP connections accepted so far, the plugin's included.
	int connectionCount() const;

	// The first recorded text frame, at index `from` or later, that satisfies the
	// predicate; waits for it up to the timeout. Frames already received count.
	std::optional<std::string> waitForFrame(const Predicate& predicate, std::size_t from = 0,
	                                        std::chrono::milliseconds timeout = kDefaultTimeout);
	// The frame at index `index` (0 is the first one received).
	std::optional<std::string> waitForFrame(std::size_t index = 0,
	                                        std::chrono::milliseconds timeout = kDefaultTimeout);
	std::vector<std::string> frames() const;

	// A predicate for frames whose JSON "event" member equals `event`.
	static Predicate hasEvent(const std::string& event);

	void sendText(const std::string& text);
	// Text frames written to the connection in one go, so that they reach the plugin in
	// one read, as a burst of events from the application does:
	//     host.sendTextsTogether({keyDown1, keyDown2, keyDown3});
	void sendTextsTogether(const std::vector<std::string>& texts);
	void sendBinary(const std::string& bytes);
	// Writes bytes on the TCP connection as they are: frames built by hand.
	void sendRaw(const std::string& bytes);
	void pauseReading();
	void resumeReading();
	// A normal WebSocket close handshake.
	void close();
	// Ends the TCP connection without a close handshake.
	void drop();
	// From now on reads nothing and closes nothing, not even on a close frame from the plugin:
	// an application that hangs with the TCP connection open. closeAndStopReading sends a
	// close frame (status 1000) first and leaves the plugin's answer unread.
	void stopReading();
	void closeAndStopReading();

	// True once the plugin's connection has ended (closed by either side or dropped).
	bool waitForDisconnect(std::chrono::milliseconds timeout = kDefaultTimeout);
	bool disconnected() const;
	// The status code of the close frame that the plugin sent, or 0 before there was one.
	int closeCode() const;

private:
	struct Impl;
	std::unique_ptr<Impl> mImpl;
};
