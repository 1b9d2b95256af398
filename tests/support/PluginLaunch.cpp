#include "PluginLaunch.h"

#include "TestPaths.h"

const char* const kApplicationInfo =
    R"({"application":{"font":".AppleSystemUIFont","language":"en","platform":"linux","version":"6.4.0"},)"
    R"("devices":[{"id":"DEVICE-1","name":"Stream Deck","size":{"columns":5,"rows":3},"type":0}],)"
    R"("plugin":{"uuid":"com.brisko.vlc","version":"1.0.0"}})";

std::vector<std::string> pluginArguments(const std::string& port, const std::string& pluginUUID,
                                         const std::string& registerEvent, const std::string& info)
{
	return {"-port", port, "-pluginUUID", pluginUUID, "-registerEvent", registerEvent, "-info", info};
}

std::unique_ptr<ChildProcess> launchPlugin(const std::vector<std::string>& arguments)
{
	return std::make_unique<ChildProcess>(TestPaths::pluginExecutable(), arguments, TestPaths::pluginFolder());
}

std::unique_ptr<ChildProcess> launchPlugin(unsigned short port, const std::string& pluginUUID)
{
	return launchPlugin(pluginArguments(std::to_string(port), pluginUUID));
}
