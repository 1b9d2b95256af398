#include "ConnectedManager.h"

ConnectedManager::ConnectedManager(ESDBasePlugin* plugin, const std::string& pluginUUID,
                                   const std::string& registerEvent)
	: manager(host.port(), pluginUUID, registerEvent, "{}", plugin)
{
	mRun = std::async(std::launch::async, [this] { manager.Run(); });
	mRegistered = host.waitForFrame(0).has_value();
}

ConnectedManager::~ConnectedManager()
{
	disconnect();
}

void ConnectedManager::disconnect()
{
	host.close();
	if (!waitForRunToReturn())
		host.drop();
	mRun.wait();
}

bool ConnectedManager::waitForRunToReturn(std::chrono::milliseconds timeout)
{
	return mRun.wait_for(timeout) == std::future_status::ready;
}
