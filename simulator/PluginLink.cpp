#include "PluginLink.h"

#include "JsonFields.h"
#include "RandomId.h"

using nlohmann::json;

namespace
{
const auto kRegistrationWait = std::chrono::seconds(10);
const auto kCloseGrace = std::chrono::seconds(2);
}

PluginLink::PluginLink(boost::asio::io_context& io, DeckModel& model, EventLog& log)
	: mModel(model), mLog(log), mProcess(io), mRegistrationTimer(io), mCloseTimer(io)
{
	mProcess.onOutput = [this](const std::string& line, bool fromError) {
		mLog.add("error", std::string("the plugin wrote to ") + (fromError ? "standard error" : "standard output") +
		                      " (a plugin writes only to the application's log): ", line);
	};
	mProcess.onExit = [this](int exitStatus, const std::string& how) { exited(exitStatus, how); };
}

void PluginLink::start(const std::string& executable, const std::string& folder)
{
	mExecutable = executable;
	mFolder = folder;
	launch();
}

void PluginLink::launch()
{
	mRestartPending = false;
	mUUID = randomId();
	const std::vector<std::string> arguments = {
		"-port", std::to_string(mModel.port),
		"-pluginUUID", mUUID,
		"-registerEvent", kRegisterPluginEvent,
		"-info", mModel.applicationInfo(),
	};
	std::string error;
	if (!mProcess.start(mExecutable, mFolder, arguments, error))
	{
		mLog.add("error", error);
		if (!mProcess.running())
		{
			publish("failed to start");
			mModel.changed();
		}
		else
			publish("starting");
		return;
	}
	publish("starting");
	mLog.add("info", "started the plugin (process " + std::to_string(mProcess.pid()) + ")");
	mRegistrationTimer.expires_after(kRegistrationWait);
	mRegistrationTimer.async_wait([this](const boost::system::error_code& ec) {
		if (!ec && !mConnection && mProcess.running())
			mLog.add("error", "the plugin has not registered within 10 seconds of its start");
	});
	mModel.changed();
}

void PluginLink::stop()
{
	if (!mProcess.running())
		return;
	// The application ends a plugin by closing its connection; a plugin that does not
	// go then is asked with SIGTERM, and killed when that is not enough either.
	if (mConnection)
		mConnection->close();
	else
		mProcess.terminate(kCloseGrace);
	mCloseTimer.expires_after(kCloseGrace);
	mCloseTimer.async_wait([this](const boost::system::error_code& ec) {
		if (!ec && mProcess.running())
		{
			mLog.add("error", "the plugin did not end when its connection closed; sending SIGTERM");
			mProcess.terminate(kCloseGrace);
		}
	});
}

void PluginLink::restart()
{
	if (mShuttingDown)
		return;
	if (!mProcess.running())
		return launch();
	mRestartPending = true;
	mLog.add("info", "restarting the plugin");
	stop();
}

void PluginLink::shutdown()
{
	mShuttingDown = true;
	if (!mProcess.running())
	{
		if (onGone)
			onGone();
		return;
	}
	mLog.add("info", "stopping the plugin");
	stop();
}

bool PluginLink::expects(const std::string& uuid) const
{
	return uuid == mUUID && !mConnection && mProcess.running();
}

void PluginLink::registered(const std::shared_ptr<WebSocketConnection>& connection)
{
	mRegistrationTimer.cancel();
	mConnection = connection;
	publish("running");
	std::weak_ptr<WebSocketConnection> weak = connection;
	connection->onFrame = [this, weak](const std::string& text, bool isText) {
		if (mConnection && mConnection == weak.lock() && onFrame)
			onFrame(text, isText);
	};
	connection->onClosed = [this, weak]() {
		if (mConnection && mConnection == weak.lock())
		{
			mConnection.reset();
			mModel.plugin.registered = false;
			if (!mShuttingDown && !mRestartPending)
				mLog.add("error", "the plugin closed its connection");
		}
	};
	mLog.add("info", "the plugin registered");
	if (onRegistered)
		onRegistered();
	mModel.changed();
}

void PluginLink::send(const json& message)
{
	if (mConnection)
		mConnection->send(jsonForPeer(message));
}

void PluginLink::exited(int exitStatus, const std::string& how)
{
	mRegistrationTimer.cancel();
	mCloseTimer.cancel();
	if (mConnection)
	{
		auto connection = std::move(mConnection);
		connection->close();
	}
	mModel.pluginEnded();
	publish("exited with " + how);
	mLog.add(exitStatus == 0 || mShuttingDown ? "info" : "error", "the plugin " + mModel.plugin.status);
	if (mShuttingDown)
	{
		if (onGone)
			onGone();
		return;
	}
	if (mRestartPending)
		launch();
	else
		mModel.changed();
}

void PluginLink::publish(const std::string& status)
{
	mModel.plugin = {status, mProcess.running(), mConnection != nullptr};
}
