#include "PluginLaunch.h"

#include "TestPaths.h"

std::unique_ptr<ChildProcess> launchPlugin(unsigned short port, const std::string& pluginUUID)
{
	const std::string info =
	    R"({"application":{"font":".AppleSystemUIFont","language":"en","platform":"linux","version":"6.4.0"},)"
	    R"("devices":[{"id":"DEVICE-1","name":"Stream Deck","size":{"columns":5,"rows":3},"type":0}],)"
	    R"("plugin":{"uuid":"com.brisko.vlc","version":"1.0.0"}})";
	return std::make_unique<ChildProcess>(TestPaths::pluginExecutable(),
	                                      std::vector<std::string>{"-port", std::to_string(port), "-pluginUUID",
	                                                               pluginUUID, "-registerEvent", "registerPlugin",
	                                                               "-info", info},
	                                      TestPaths::pluginFolder());
}
