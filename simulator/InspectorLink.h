#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "DeckModel.h"
#include "WebServer.h"

// The connection of the property inspector that the page shows; which key it belongs to,
// and the UUID it registers with, are the model's.
class InspectorLink
{
public:
	explicit InspectorLink(DeckModel& model) : mModel(model) {}

	// A registration with this UUID is the selected key's inspector.
	bool expects(const std::string& uuid) const;
	// The inspector registered; a page that connects again replaces its earlier connection.
	void registered(const std::shared_ptr<WebSocketConnection>& connection);
	bool connected() const { return mConnection != nullptr; }
	void send(const nlohmann::json& message);
	// Shows the inspector of another key (none for -1), closing the connection of the one before.
	void select(int key);

	std::function<void(const std::string& text, bool isText)> onFrame;

private:
	DeckModel& mModel;
	std::shared_ptr<WebSocketConnection> mConnection;
};
