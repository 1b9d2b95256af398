#pragma once

#include <future>
#include <string>

#include "host/ESDConnectionManager.h"
#include "StreamDeckHost.h"

class ESDBasePlugin;

// An ESDConnectionManager in the test process, running its event loop on a thread of
// its own and connected to a StreamDeckHost. The constructor returns once the
// registration frame (host.frames()[0]) has arrived, or after the host's default
// timeout (registered() tells which). The destructor closes the connection from the
// host side and waits for Run to return.
class ConnectedManager
{
public:
	explicit ConnectedManager(ESDBasePlugin* plugin, const std::string& pluginUUID = "plugin-uuid",
	                          const std::string& registerEvent = "registerPlugin");
	~ConnectedManager();

	ConnectedManager(const ConnectedManager&) = delete;
	ConnectedManager& operator=(const ConnectedManager&) = delete;

	bool registered() const { return mRegistered; }
	// Closes the connection and waits for Run to return; drops the connection when a close
	// is not enough. Once Run has returned no other thread uses the plugin object.
	void disconnect();
	// True when Run has returned within the timeout.
	bool waitForRunToReturn(std::chrono::milliseconds timeout = StreamDeckHost::kDefaultTimeout);

	StreamDeckHost host;
	ESDConnectionManager manager;

private:
	std::future<void> mRun;
	bool mRegistered = false;
};
