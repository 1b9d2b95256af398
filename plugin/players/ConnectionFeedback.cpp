/*
 * Sends the state of the connection to the settings pages and keeps the last pair of messages for
 * pages that open later. The pair and the set of open inspectors share one mutex, which is held
 * only to store or copy them; sending happens after it is released.
 */
#include "plugin/players/ConnectionFeedback.h"

#include "host/ESDConnectionManager.h"
#include "plugin/players/ConnectionDiagnosis.h"

ConnectionFeedback::ConnectionFeedback(Connection inConnection, std::string inPlayer)
    : mConnection(std::move(inConnection)), mPlayer(std::move(inPlayer))
{
}

void ConnectionFeedback::answered(const std::string& inLabel, const VlcAnswer& inAnswer, const std::string& inHost,
                                  const std::string& inPort, const std::set<std::string>& inContexts)
{
	ESDConnectionManager* connection = mConnection();
	if (!inAnswer.success && connection != nullptr)
		connection->LogMessage(inLabel + " failed: " + inAnswer.failure.logMessage);
	nlohmann::json state = {{"event", kStateEvent},
	                        {"state", inAnswer.success ? "Connection Successful" : inAnswer.failure.message}};
	nlohmann::json diagnosis = connectionDiagnosis(inAnswer, inHost, inPort);
	if (!mPlayer.empty())
	{
		state["player"] = mPlayer;
		diagnosis["player"] = mPlayer;
	}
	std::set<std::string> inspectors;
	{
		std::lock_guard<std::mutex> lock(mLastMessagesMutex);
		mLastState = state;
		// The whole message is compared, so a new host, port or version counts as a change even
		// when the case stays the same. Without a change, inspectors stays empty and no diagnosis
		// is sent.
		if (diagnosis != mLastDiagnosis)
		{
			mLastDiagnosis = diagnosis;
			inspectors = mOpen;
		}
	}
	// Checked only after the messages are stored, so an inspector that opens once there is a
	// connection still gets them.
	if (connection == nullptr)
		return;
	connection->SendToPropertyInspectorForContexts(inContexts, {{kStateEvent, state}});
	if (!inspectors.empty())
		connection->SendToPropertyInspectorForContexts(inspectors, {{kConnectionDiagnosisEvent, diagnosis}});
}

// A property inspector opened between two answers would otherwise wait for the next one to
// learn how the connection stands.
void ConnectionFeedback::opened(const std::string& inContext)
{
	nlohmann::json state;
	nlohmann::json diagnosis;
	{
		std::lock_guard<std::mutex> lock(mLastMessagesMutex);
		// Past either bound the inspector still gets the last pair below, but no later changes of
		// the diagnosis.
		if (mOpen.size() < kMaxOpen && inContext.size() <= kMaxContextLength)
			mOpen.insert(inContext);
		state = mLastState;
		diagnosis = mLastDiagnosis;
	}
	ESDConnectionManager* connection = mConnection();
	// Both messages are stored under the same lock, so a null state means that there is no
	// diagnosis yet either.
	if (connection == nullptr || state.is_null())
		return;
	connection->SendToPropertyInspector(kStateEvent, inContext, state);
	connection->SendToPropertyInspector(kConnectionDiagnosisEvent, inContext, diagnosis);
}

void ConnectionFeedback::closed(const std::string& inContext)
{
	std::lock_guard<std::mutex> lock(mLastMessagesMutex);
	mOpen.erase(inContext);
}
