#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <nlohmann/json.hpp>

#include "host/ESDOutgoingQueue.h"
#include "host/WebsocketClient.h"

class ESDBasePlugin;

// The plugin's one link to the Stream Deck application: the WebSocket connection,
// the registration, the decoding of incoming events and the outgoing commands.
class ESDConnectionManager
{
public:
	// The longest frame taken from the Stream Deck application. Its events are a few
	// hundred bytes; a longer frame makes the client end the connection with status 1009
	// ("message too big") before the frame is held, let alone parsed.
	static constexpr std::size_t kMaxIncomingMessageSize = 64 * 1024;

	ESDConnectionManager(int inPort, const std::string& inPluginUUID, const std::string& inRegisterEvent,
	                     const std::string& inInfo, ESDBasePlugin* inPlugin);

	ESDConnectionManager(const ESDConnectionManager&) = delete;
	ESDConnectionManager& operator=(const ESDConnectionManager&) = delete;

	// Connects, registers and runs the event loop on the calling thread until the
	// connection ends or fails.
	void Run();

	// Makes SIGTERM and SIGINT end Run as the end of the connection does, whatever the
	// plugin has in flight: a close frame ("going away", 1001) first, and Run returns within
	// a second. For the process entry; call before Run.
	void EndOnTerminationSignals();

	// Commands to the Stream Deck application. Safe to call from any thread; dropped
	// while the connection is not open.
	void SetTitle(const std::string& inTitle, const std::string& inContext, int inTarget);
	void SetImage(const std::string& inBase64ImageString, const std::string& inContext, int inTarget);
	void ShowAlertForContext(const std::string& inContext);
	void ShowOKForContext(const std::string& inContext);
	void SetSettings(const nlohmann::json& inSettings, const std::string& inContext);
	void SetState(int inState, const std::string& inContext);
	// A dial's touch strip: the values of the layout's items by key, and the layout itself
	// (a built-in one such as "$B1", or the path of a layout file in the plugin folder).
	// Like a title, a newer one takes the place of one still waiting to be sent, so each
	// feedback names every item it sets.
	void SetFeedback(const nlohmann::json& inPayload, const std::string& inContext);
	void SetFeedbackLayout(const std::string& inLayout, const std::string& inContext);
	void SendToPropertyInspector(const std::string& inAction, const std::string& inContext,
	                             const nlohmann::json& inPayload);
	void SwitchToProfile(const std::string& inDeviceID, const std::string& inProfileName);
	void RequestGlobalSettings(const std::string& inDeviceID);
	void LogMessage(const std::string& inMessage);

	// The same command to several keys: the frames that the one-key command would send for
	// each context in turn, serialised once and queued together.
	void SetStateForContexts(int inState, const std::set<std::string>& inContexts);
	void SetTitleForContexts(const std::string& inTitle, const std::set<std::string>& inContexts, int inTarget);
	void SendToPropertyInspectorForContexts(const std::string& inAction, const std::set<std::string>& inContexts,
	                                        const nlohmann::json& inPayload);
	// Several messages to each key's property inspector: for each context in turn, each
	// (action, payload) in order.
	void SendToPropertyInspectorForContexts(const std::set<std::string>& inContexts,
	                                        const std::vector<std::pair<std::string, nlohmann::json>>& inMessages);

	// Commands that should leave together, in one write: while a group lives, their frames
	// wait without waking the event loop, which is woken once the last group has ended.
	//     {
	//         ESDConnectionManager::FrameGroup together(*connection);
	//         connection->SetStateForContexts(1, playKeys);
	//         connection->SendToPropertyInspectorForContexts(action, keys, payload);
	//     }
	class FrameGroup
	{
	public:
		explicit FrameGroup(ESDConnectionManager& inConnection);
		~FrameGroup();
		FrameGroup(const FrameGroup&) = delete;
		FrameGroup& operator=(const FrameGroup&) = delete;

	private:
		ESDConnectionManager& mConnection;
	};

	// Handlers that the WebSocket client calls on the event-loop thread.
	void OnOpen(WebsocketClient* inClient, WebsocketClient::ConnectionHandle inConnectionHandler);
	void OnFail(WebsocketClient* inClient, WebsocketClient::ConnectionHandle inConnectionHandler);
	void OnClose(WebsocketClient* inClient, WebsocketClient::ConnectionHandle inConnectionHandler);
	void OnMessage(WebsocketClient::ConnectionHandle inConnectionHandler, WebsocketClient::MessagePtr inMsg);

private:
	// A display command passes a key naming its kind and key: it then supersedes the
	// same kind of command for the same key while that still waits to be sent.
	void SendJSON(const nlohmann::json& inMessage, const std::string& inSupersedeKey = {});
	void Enqueue(ESDOutgoingQueue::Frame inFrame, const std::string& inKey);
	void EnqueueAll(std::vector<ESDOutgoingQueue::KeyedFrame> inFrames);
	void WakeEventLoop();
	// On the event-loop thread: sends the frames handed over so far, in order, while the
	// connection's own send buffer has room; the rest waits for a later try.
	void SendOutgoing();
	// Lets the event loop run out of work once the connection has ended.
	void StopWaitingForSignals();
	// On a termination signal: closes the connection, and stops the event loop should the
	// close take too long.
	void EndOnSignal();
	bool OnPing(const std::string& inPayload);

	int mPort = 0;
	std::string mPluginUUID;
	std::string mRegisterEvent;
	WebsocketClient::ConnectionHandle mConnectionHandle;
	WebsocketClient mWebsocket;
	ESDBasePlugin* mPlugin = nullptr;
	bool mEndOnTerminationSignals = false;
	// Waits on the event loop for a termination signal while the connection lasts.
	std::unique_ptr<boost::asio::signal_set> mTerminationSignals;
	// Stops the event loop when the close after a termination signal takes too long.
	boost::asio::steady_timer mSignalEndTimer{mWebsocket.GetIoContext()};
	// Set once the event loop exists; commands before that are dropped.
	std::atomic<bool> mLoopReady{false};
	// Frames waiting for the event loop.
	ESDOutgoingQueue mOutgoing;
	// A later try of SendOutgoing is scheduled; event-loop thread only.
	bool mRetryScheduled = false;
	boost::asio::steady_timer mRetryTimer{mWebsocket.GetIoContext()};
	// A pong waits to be sent; event-loop thread only.
	bool mPongScheduled = false;
	boost::asio::steady_timer mPongTimer{mWebsocket.GetIoContext()};
	// Seeds the masking keys of each batch of frames; event-loop thread only.
	std::random_device mRandom;
};
