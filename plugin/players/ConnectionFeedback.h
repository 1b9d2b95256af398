#pragma once

#include <functional>
#include <mutex>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "plugin/players/VlcAnswer.h"

class ESDConnectionManager;

// What the settings pages learn of the connection: after every answer, the state message
// ("Connection Successful" or the failure's message) goes to the property inspectors that are
// open, and a failure's line to the log; the diagnosis goes to the open ones too, when it
// changed. A closed page gets nothing (the host would drop it). A property inspector that opens
// gets the last pair at once. The feedback of a further player (one of several VLCs) names it: both messages
// carry its id in "player"; the first player's carry none, as when there was one.
//
//     ConnectionFeedback feedback([&]() { return GetConnectionManager(); });
//     feedback.answered("play", answer, vlc.host(), vlc.port());
//     feedback.opened(context);  // propertyInspectorDidAppear
//     feedback.closed(context);  // propertyInspectorDidDisappear
//
// Thread-safe; the owner keeps answers from overtaking each other.
class ConnectionFeedback
{
public:
	using Connection = std::function<ESDConnectionManager*()>;

	static constexpr const char* kStateEvent = "com.brisko.vlc.rpc.state";

	// Whether the application reports VLC running on this computer: an answer from no one at
	// this computer's address then says that VLC's web interface is off. Nothing: it never does.
	using VlcRunsHere = std::function<bool()>;

	explicit ConnectionFeedback(Connection inConnection, std::string inPlayer = "", VlcRunsHere inVlcRunsHere = {});

	// The answer to the request named inLabel, which went to inHost and inPort.
	void answered(const std::string& inLabel, const VlcAnswer& inAnswer, const std::string& inHost,
	              const std::string& inPort);
	// Shows the opened property inspector the last state and diagnosis messages sent, if any,
	// and sends it the diagnosis from now on when it changes. At most kMaxOpen are followed.
	void opened(const std::string& inContext);
	void closed(const std::string& inContext);

	static constexpr std::size_t kMaxOpen = 2048;
	static constexpr std::size_t kMaxContextLength = 1024;

private:
	const Connection mConnection;
	const std::string mPlayer;
	// The payloads of the last state and diagnosis messages; null before the first.
	std::mutex mLastMessagesMutex;
	nlohmann::json mLastState;
	nlohmann::json mLastDiagnosis;
	// The contexts whose property inspector is open.
	std::set<std::string> mOpen;
	const VlcRunsHere mVlcRunsHere;
};
