#pragma once

#include <functional>
#include <memory>
#include <string>

#include <boost/asio.hpp>
#include <nlohmann/json.hpp>

#include "DeckModel.h"
#include "EventLog.h"
#include "PluginProcess.h"
#include "WebServer.h"

// The plugin as the application keeps it: its process, started with the four options
// the application gives, and its connection once it has registered. How it stands is
// written to the model.
class PluginLink
{
public:
	PluginLink(boost::asio::io_context& io, DeckModel& model, EventLog& log);

	// Starts the executable in its folder; restart() starts it again with the same.
	void start(const std::string& executable, const std::string& folder);
	// Ends the plugin and starts it anew (at once when none runs).
	void restart();
	// Ends the plugin for good; onGone runs once it has ended, or at once when none runs.
	void shutdown();

	bool running() const { return mProcess.running(); }
	const std::string& uuid() const { return mUUID; }
	// A registration with this UUID is the running plugin's first.
	bool expects(const std::string& uuid) const;
	// The connection that registered; onRegistered follows.
	void registered(const std::shared_ptr<WebSocketConnection>& connection);
	void send(const nlohmann::json& message);

	std::function<void(const std::string& text, bool isText)> onFrame;
	std::function<void()> onRegistered;
	std::function<void()> onGone;

private:
	void launch();
	void stop();
	void exited(int exitStatus, const std::string& how);
	void publish(const std::string& status);

	DeckModel& mModel;
	EventLog& mLog;
	PluginProcess mProcess;
	boost::asio::steady_timer mRegistrationTimer;
	boost::asio::steady_timer mCloseTimer;
	std::string mExecutable;
	std::string mFolder;
	std::string mUUID;
	std::shared_ptr<WebSocketConnection> mConnection;
	bool mRestartPending = false;
	bool mShuttingDown = false;
};
