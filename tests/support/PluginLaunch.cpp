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
	return launchProgram(TestPaths::pluginExecutable(), arguments, TestPaths::pluginFolder());
}

std::unique_ptr<ChildProcess> launchPlugin(unsigned short port, const std::string& pluginUUID,
                                           const std::vector<std::string>& extraEnvironment)
{
	return launchProgram(TestPaths::pluginExecutable(), pluginArguments(std::to_string(port), pluginUUID),
	                     TestPaths::pluginFolder(), extraEnvironment);
}

std::unique_ptr<ChildProcess> launchProgram(const std::string& executable, const std::vector<std::string>& arguments,
                                            const std::string& workingDirectory,
                                            const std::vector<std::string>& extraEnvironment)
{
	const std::string launcher = TestPaths::pluginLauncher();
	if (launcher.empty())
		return std::make_unique<ChildProcess>(executable, arguments, workingDirectory, extraEnvironment);
	std::vector<std::string> launched{executable};
	launched.insert(launched.end(), arguments.begin(), arguments.end());
	// Wine's own diagnostics off, and the character set that Wine converts the command
	// line from UTF-8, whatever language the case asks for.
	std::vector<std::string> environment{"WINEDEBUG=-all", "LC_CTYPE=C.UTF-8"};
	environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
	return std::make_unique<ChildProcess>(launcher, launched, workingDirectory, environment);
}
