#include "host/ESDConnectionManager.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>

#include "host/ContextFrame.h"
#include "common/EPLJSONParser.h"
#include "common/EPLJSONUtils.h"
#include "host/FrameBatch.h"
#include "host/ESDBasePlugin.h"

using nlohmann::json;

namespace
{
const std::string kPngDataPrefix = "data:image/png;base64,";

// Frames go to the connection only while it holds less than this unsent; the rest wait in
// the outgoing queue, where newer display commands supersede them.
constexpr std::size_t kMaxBufferedBytes = 256 * 1024;
// How soon a full send buffer is looked at again.
constexpr long kRetryMilliseconds = 20;
// How long a close handshake may take, either way: after the plugin has answered the
// application's close frame (the application should then end the TCP connection), and after
// the plugin has sent its own. The client's default is five seconds.
constexpr long kCloseHandshakeMilliseconds = 400;
// How long the end on a termination signal waits, at most, for the close handshake.
constexpr long kSignalEndMilliseconds = 800;

// How long a pong waits for further pings when nothing else is to be sent.
constexpr long kPongDelayMilliseconds = 10;
// Only the newest pong matters: a ping that finds one still waiting replaces its payload,
// as the WebSocket protocol allows.
const std::string kPongKey = "\npong";

std::string displayKey(const char* inEvent, const std::string& inContext)
{
	return std::string(inEvent) + "\n" + inContext;
}

std::string displayKey(const char* inEvent, const std::string& inContext, int inTarget)
{
	return displayKey(inEvent, inContext) + "\n" + std::to_string(inTarget);
}
}

ESDConnectionManager::ESDConnectionManager(int inPort, const std::string& inPluginUUID,
                                           const std::string& inRegisterEvent, const std::string& /* inInfo */,
                                           ESDBasePlugin* inPlugin)
	: mPort(inPort), mPluginUUID(inPluginUUID), mRegisterEvent(inRegisterEvent), mPlugin(inPlugin)
{
	if (mPlugin != nullptr)
		mPlugin->SetConnectionManager(this);
}

void ESDConnectionManager::Run()
{
	try
	{
		mWebsocket.SetMaxMessageSize(kMaxIncomingMessageSize);
		mWebsocket.SetCloseHandshakeTimeout(std::chrono::milliseconds(kCloseHandshakeMilliseconds));
		mLoopReady.store(true, std::memory_order_release);

		using std::placeholders::_1;
		using std::placeholders::_2;
		mWebsocket.SetOpenHandler(std::bind(&ESDConnectionManager::OnOpen, this, &mWebsocket, _1));
		mWebsocket.SetFailHandler(std::bind(&ESDConnectionManager::OnFail, this, &mWebsocket, _1));
		mWebsocket.SetCloseHandler(std::bind(&ESDConnectionManager::OnClose, this, &mWebsocket, _1));
		mWebsocket.SetMessageHandler(std::bind(&ESDConnectionManager::OnMessage, this, _1, _2));
		mWebsocket.SetPingHandler([this](WebsocketClient::ConnectionHandle, const std::string& inPayload) {
			return OnPing(inPayload);
		});

		boost::system::error_code error;
		mConnectionHandle = mWebsocket.Connect(mPort, error);
		if (error)
			return;

		if (mEndOnTerminationSignals)
		{
			mTerminationSignals = std::make_unique<boost::asio::signal_set>(mWebsocket.GetIoContext());
			boost::system::error_code ignored;
			mTerminationSignals->add(SIGTERM, ignored);
			mTerminationSignals->add(SIGINT, ignored);
			mTerminationSignals->async_wait([this](const boost::system::error_code& inError, int /* inSignal */) {
				// A cancelled wait means that the connection has ended by itself.
				if (!inError)
					EndOnSignal();
			});
		}

		// Runs until the connection has failed or closed; there is no reconnection.
		mWebsocket.Run();
	}
	catch (const std::exception&)
	{
		// The connection could not be set up or broke: Run returns as after a close.
	}
}

void ESDConnectionManager::OnOpen(WebsocketClient* /* inClient */, WebsocketClient::ConnectionHandle inConnectionHandler)
{
	const json registration = {{"event", mRegisterEvent}, {"uuid", mPluginUUID}};
	try
	{
		SendJSON(registration);
	}
	catch (const json::exception&)
	{
		// A plugin UUID or event name that is not UTF-8 cannot be registered; the
		// application would never talk to this plugin, so end the connection.
		boost::system::error_code ignored;
		mWebsocket.Close(inConnectionHandler, WebsocketClient::kCloseNormal, ignored);
	}
}

void ESDConnectionManager::EndOnTerminationSignals()
{
	mEndOnTerminationSignals = true;
}

void ESDConnectionManager::OnFail(WebsocketClient* /* inClient */, WebsocketClient::ConnectionHandle /* inConnectionHandler */)
{
	// Without a connection the event loop runs out, once it waits for no signal, and Run returns.
	StopWaitingForSignals();
}

void ESDConnectionManager::OnClose(WebsocketClient* /* inClient */, WebsocketClient::ConnectionHandle /* inConnectionHandler */)
{
	// There is no reconnection: the event loop ends with the connection, once it waits for no signal.
	StopWaitingForSignals();
}

void ESDConnectionManager::EndOnSignal()
{
	// The application hears that the plugin is going away; the connection then ends with the
	// close handshake, or on the handshake's time limit, or at the latest here.
	boost::system::error_code error;
	mWebsocket.Close(mConnectionHandle, WebsocketClient::kCloseGoingAway, error);
	if (error)
	{
		mWebsocket.Stop();
		return;
	}
	mSignalEndTimer.expires_after(std::chrono::milliseconds(kSignalEndMilliseconds));
	mSignalEndTimer.async_wait([this](const boost::system::error_code& inError) {
		// A cancelled timer means that the connection has ended in time.
		if (!inError)
			mWebsocket.Stop();
	});
}

void ESDConnectionManager::StopWaitingForSignals()
{
	boost::system::error_code ignored;
	if (mTerminationSignals)
		mTerminationSignals->cancel(ignored);
	mSignalEndTimer.cancel();
}

void ESDConnectionManager::OnMessage(WebsocketClient::ConnectionHandle /* inConnectionHandler */,
                                     WebsocketClient::MessagePtr inMsg)
{
	if (!inMsg || inMsg->GetOpcode() != WebsocketClient::Opcode::Text)
		return;
	// Without a plugin object there is nobody to hand the events to.
	if (mPlugin == nullptr)
		return;

	const std::string& message = inMsg->GetPayload();

	// Nothing that a message or a plugin operation raises may reach the library, and
	// the next message is handled as usual.
	try
	{
		json envelope;
		if (!EPLJSONParser::Parse(message, envelope))
			return;

		const std::string event = EPLJSONUtils::GetStringByName(envelope, "event", "");
		const std::string context = EPLJSONUtils::GetStringByName(envelope, "context", "");
		const std::string action = EPLJSONUtils::GetStringByName(envelope, "action", "");
		const std::string deviceID = EPLJSONUtils::GetStringByName(envelope, "device", "");
		json payload;
		EPLJSONUtils::GetObjectByName(envelope, "payload", payload);

		if (event == "keyDown")
		{
			mPlugin->KeyDownForAction(action, context, payload, deviceID);
		}
		else if (event == "keyUp")
		{
			mPlugin->KeyUpForAction(action, context, payload, deviceID);
		}
		else if (event == "willAppear")
		{
			mPlugin->WillAppearForAction(action, context, payload, deviceID);
		}
		else if (event == "willDisappear")
		{
			mPlugin->WillDisappearForAction(action, context, payload, deviceID);
		}
		else if (event == "deviceDidConnect")
		{
			json deviceInfo;
			EPLJSONUtils::GetObjectByName(envelope, "deviceInfo", deviceInfo);
			mPlugin->DeviceDidConnect(deviceID, deviceInfo);
		}
		else if (event == "deviceDidDisconnect")
		{
			mPlugin->DeviceDidDisconnect(deviceID);
		}
		else if (event == "sendToPlugin")
		{
			mPlugin->SendToPlugin(action, context, payload, deviceID);
		}
		else if (event == "didReceiveGlobalSettings")
		{
			mPlugin->DidReceiveGlobalSettings(payload);
		}
		else if (event == "didReceiveSettings")
		{
			mPlugin->DidReceiveSettingsForAction(action, context, payload, deviceID);
		}
		else if (event == "applicationDidLaunch")
		{
			mPlugin->ApplicationDidLaunchForApp(EPLJSONUtils::GetStringByName(payload, "application", ""));
		}
		else if (event == "applicationDidTerminate")
		{
			mPlugin->ApplicationDidTerminateForApp(EPLJSONUtils::GetStringByName(payload, "application", ""));
		}
		else if (event == "systemDidWakeUp")
		{
			mPlugin->SystemDidWakeUp();
		}
		else if (event == "propertyInspectorDidAppear")
		{
			mPlugin->PropertyInspectorDidAppear(action, context, deviceID);
		}
		else if (event == "propertyInspectorDidDisappear")
		{
			mPlugin->PropertyInspectorDidDisappear(action, context, deviceID);
		}
		else if (event == "dialRotate")
		{
			mPlugin->DialRotateForAction(action, context, payload, deviceID);
		}
		else if (event == "dialDown")
		{
			mPlugin->DialDownForAction(action, context, payload, deviceID);
		}
		else if (event == "dialUp")
		{
			mPlugin->DialUpForAction(action, context, payload, deviceID);
		}
		else if (event == "touchTap")
		{
			mPlugin->TouchTapForAction(action, context, payload, deviceID);
		}
	}
	catch (...)
	{
		// Drops the message that was not JSON, or whose plugin operation raised.
	}
}

void ESDConnectionManager::SetTitle(const std::string& inTitle, const std::string& inContext, int inTarget)
{
	json message;
	message["event"] = "setTitle";
	message["context"] = inContext;
	message["payload"] = {{"target", inTarget}, {"title", inTitle}};
	SendJSON(message, displayKey("setTitle", inContext, inTarget));
}

void ESDConnectionManager::SetImage(const std::string& inBase64ImageString, const std::string& inContext, int inTarget)
{
	std::string image = inBase64ImageString;
	if (!image.empty() && image.compare(0, kPngDataPrefix.size(), kPngDataPrefix) != 0)
		image = kPngDataPrefix + image;

	json message;
	message["event"] = "setImage";
	message["context"] = inContext;
	message["payload"] = {{"target", inTarget}, {"image", image}};
	SendJSON(message, displayKey("setImage", inContext, inTarget));
}

void ESDConnectionManager::ShowAlertForContext(const std::string& inContext)
{
	json message;
	message["event"] = "showAlert";
	message["context"] = inContext;
	SendJSON(message);
}

void ESDConnectionManager::ShowOKForContext(const std::string& inContext)
{
	json message;
	message["event"] = "showOk";
	message["context"] = inContext;
	SendJSON(message);
}

void ESDConnectionManager::SetSettings(const json& inSettings, const std::string& inContext)
{
	json message;
	message["event"] = "setSettings";
	message["context"] = inContext;
	message["payload"] = inSettings;
	SendJSON(message);
}

void ESDConnectionManager::SetState(int inState, const std::string& inContext)
{
	json message;
	message["event"] = "setState";
	message["context"] = inContext;
	message["payload"] = {{"state", inState}};
	SendJSON(message, displayKey("setState", inContext));
}

void ESDConnectionManager::SetFeedback(const json& inPayload, const std::string& inContext)
{
	json message;
	message["event"] = "setFeedback";
	message["context"] = inContext;
	message["payload"] = inPayload;
	SendJSON(message, displayKey("setFeedback", inContext));
}

void ESDConnectionManager::SetFeedbackLayout(const std::string& inLayout, const std::string& inContext)
{
	json message;
	message["event"] = "setFeedbackLayout";
	message["context"] = inContext;
	message["payload"] = {{"layout", inLayout}};
	SendJSON(message, displayKey("setFeedbackLayout", inContext));
}

void ESDConnectionManager::SendToPropertyInspector(const std::string& inAction, const std::string& inContext,
                                                   const json& inPayload)
{
	json message;
	message["event"] = "sendToPropertyInspector";
	message["context"] = inContext;
	message["action"] = inAction;
	message["payload"] = inPayload;
	SendJSON(message);
}

void ESDConnectionManager::SwitchToProfile(const std::string& inDeviceID, const std::string& inProfileName)
{
	if (inDeviceID.empty())
		return;

	json message;
	message["event"] = "switchToProfile";
	message["context"] = mPluginUUID;
	message["device"] = inDeviceID;
	if (!inProfileName.empty())
		message["payload"] = {{"profile", inProfileName}};
	SendJSON(message);
}

void ESDConnectionManager::RequestGlobalSettings(const std::string& inDeviceID)
{
	json message;
	message["event"] = "getGlobalSettings";
	message["context"] = mPluginUUID;
	message["device"] = inDeviceID;
	SendJSON(message);
}

void ESDConnectionManager::LogMessage(const std::string& inMessage)
{
	if (inMessage.empty())
		return;

	json message;
	message["event"] = "logMessage";
	message["payload"] = {{"message", inMessage}};
	SendJSON(message);
}

void ESDConnectionManager::SetStateForContexts(int inState, const std::set<std::string>& inContexts)
{
	if (inContexts.empty())
		return;
	const ContextFrame frame(json{{"event", "setState"}, {"payload", {{"state", inState}}}});
	std::vector<ESDOutgoingQueue::KeyedFrame> frames;
	frames.reserve(inContexts.size());
	for (const std::string& context : inContexts)
		frames.push_back({displayKey("setState", context), {ESDOutgoingQueue::Kind::Text, frame.For(context)}});
	EnqueueAll(std::move(frames));
}

void ESDConnectionManager::SetTitleForContexts(const std::string& inTitle, const std::set<std::string>& inContexts,
                                               int inTarget)
{
	if (inContexts.empty())
		return;
	const ContextFrame frame(json{{"event", "setTitle"}, {"payload", {{"target", inTarget}, {"title", inTitle}}}});
	std::vector<ESDOutgoingQueue::KeyedFrame> frames;
	frames.reserve(inContexts.size());
	for (const std::string& context : inContexts)
		frames.push_back(
		    {displayKey("setTitle", context, inTarget), {ESDOutgoingQueue::Kind::Text, frame.For(context)}});
	EnqueueAll(std::move(frames));
}

void ESDConnectionManager::SendToPropertyInspectorForContexts(const std::string& inAction,
                                                              const std::set<std::string>& inContexts,
                                                              const json& inPayload)
{
	SendToPropertyInspectorForContexts(inContexts, {{inAction, inPayload}});
}

void ESDConnectionManager::SendToPropertyInspectorForContexts(
    const std::set<std::string>& inContexts, const std::vector<std::pair<std::string, json>>& inMessages)
{
	if (inContexts.empty() || inMessages.empty())
		return;
	std::vector<ContextFrame> messages;
	messages.reserve(inMessages.size());
	for (const auto& message : inMessages)
		messages.emplace_back(
		    json{{"event", "sendToPropertyInspector"}, {"action", message.first}, {"payload", message.second}});
	std::vector<ESDOutgoingQueue::KeyedFrame> frames;
	frames.reserve(inContexts.size() * messages.size());
	for (const std::string& context : inContexts)
		for (const ContextFrame& message : messages)
			frames.push_back({std::string(), {ESDOutgoingQueue::Kind::Text, message.For(context)}});
	EnqueueAll(std::move(frames));
}

ESDConnectionManager::FrameGroup::FrameGroup(ESDConnectionManager& inConnection) : mConnection(inConnection)
{
	mConnection.mOutgoing.Hold();
}

ESDConnectionManager::FrameGroup::~FrameGroup()
{
	if (mConnection.mOutgoing.Release())
		mConnection.WakeEventLoop();
}

// Serialises compactly (members sorted, raw UTF-8) and queues the text on the connection.
// Text that is not UTF-8 makes dump() raise before anything is sent. Without an open
// connection the frame is dropped.
void ESDConnectionManager::SendJSON(const json& inMessage, const std::string& inSupersedeKey)
{
	Enqueue({ESDOutgoingQueue::Kind::Text, inMessage.dump()}, inSupersedeKey);
}

// The frames go to the event loop, the one thread that touches the connection; frames
// handed over after the loop has ended are dropped with it. Frames that queue up while the
// loop is busy go together, with one wake-up of the loop.
void ESDConnectionManager::Enqueue(ESDOutgoingQueue::Frame inFrame, const std::string& inKey)
{
	if (!mLoopReady.load(std::memory_order_acquire))
		return;
	if (mOutgoing.Push(std::move(inFrame), inKey))
		WakeEventLoop();
}

void ESDConnectionManager::EnqueueAll(std::vector<ESDOutgoingQueue::KeyedFrame> inFrames)
{
	if (!mLoopReady.load(std::memory_order_acquire))
		return;
	if (mOutgoing.PushAll(std::move(inFrames)))
		WakeEventLoop();
}

void ESDConnectionManager::WakeEventLoop()
{
	if (mLoopReady.load(std::memory_order_acquire))
		boost::asio::post(mWebsocket.GetIoContext(), [this]() { SendOutgoing(); });
}

// Replaces the client's own answer, which would send one pong for every ping however many
// wait unsent. Unless frames are on their way anyway, the pong waits a moment for the pings
// that follow: a burst of pings gets one pong.
bool ESDConnectionManager::OnPing(const std::string& inPayload)
{
	if (!mOutgoing.Push({ESDOutgoingQueue::Kind::Pong, inPayload}, kPongKey) || mPongScheduled)
		return false;
	mPongScheduled = true;
	mPongTimer.expires_after(std::chrono::milliseconds(kPongDelayMilliseconds));
	mPongTimer.async_wait([this](const boost::system::error_code&) {
		mPongScheduled = false;
		SendOutgoing();
	});
	return false;
}

// The frames go out framed and masked here, gathered into one write for all the frames that
// wait, as far as the connection's send buffer has room.
void ESDConnectionManager::SendOutgoing()
{
	const bool open = mWebsocket.IsOpen(mConnectionHandle);
	FrameBatch batch((static_cast<std::uint64_t>(mRandom()) << 32) ^ mRandom());
	if (open)
	{
		// Room for what waits, as far as one write takes it.
		const ESDOutgoingQueue::Backlog waiting = mOutgoing.Waiting();
		batch.Reserve(std::min<std::size_t>(waiting.bytes, kMaxBufferedBytes), waiting.frames);
	}
	const auto sendBatch = [&]() {
		if (batch.Empty())
			return;
		// Fails only on a connection that has stopped being open; the frames go with it.
		boost::system::error_code ignored;
		mWebsocket.SendFrames(mConnectionHandle, std::move(batch.Bytes()), ignored);
		batch.Bytes().clear();
	};
	while (!open || mWebsocket.BufferedAmount(mConnectionHandle) + batch.Size() < kMaxBufferedBytes)
	{
		const std::optional<ESDOutgoingQueue::Frame> frame = mOutgoing.Pop();
		if (!frame)
		{
			sendBatch();
			return;
		}
		// Dropped: no connection is open to send the frame on.
		if (!open)
			continue;
		if (frame->kind == ESDOutgoingQueue::Kind::Pong)
			batch.AddPong(frame->data);
		else
			batch.AddText(frame->data);
	}
	sendBatch();
	// The application reads more slowly than the plugin writes: the rest waits.
	if (mRetryScheduled)
		return;
	mRetryScheduled = true;
	mRetryTimer.expires_after(std::chrono::milliseconds(kRetryMilliseconds));
	mRetryTimer.async_wait([this](const boost::system::error_code&) {
		mRetryScheduled = false;
		SendOutgoing();
	});
}
