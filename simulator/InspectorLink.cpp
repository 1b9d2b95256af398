#include "InspectorLink.h"

#include "JsonFields.h"
#include "RandomId.h"

bool InspectorLink::expects(const std::string& uuid) const
{
	return !mModel.inspector.uuid.empty() && uuid == mModel.inspector.uuid;
}

void InspectorLink::registered(const std::shared_ptr<WebSocketConnection>& connection)
{
	if (mConnection)
		mConnection->close();
	mConnection = connection;
	std::weak_ptr<WebSocketConnection> weak = connection;
	connection->onFrame = [this, weak](const std::string& text, bool isText) {
		if (mConnection && mConnection == weak.lock() && onFrame)
			onFrame(text, isText);
	};
	connection->onClosed = [this, weak]() {
		if (mConnection == weak.lock())
			mConnection.reset();
	};
}

void InspectorLink::send(const nlohmann::json& message)
{
	if (mConnection)
		mConnection->send(jsonForPeer(message));
}

void InspectorLink::select(int key)
{
	if (mConnection)
		mConnection->close();
	mConnection.reset();
	mModel.inspector = InspectorSelection();
	if (mModel.deck.key(key))
		mModel.inspector = {key, randomId()};
}
