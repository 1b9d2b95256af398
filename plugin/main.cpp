#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/EPLJSONParser.h"
#include "common/EPLJSONUtils.h"
#include "host/ESDConnectionManager.h"
#include "host/ESDLocalizer.h"
#include "host/ESDPlatform.h"
#include "plugin/VlcStreamDeckPlugin.h"

namespace
{
// Created once and never destroyed: they point at each other and live as long as the process.
VlcStreamDeckPlugin* sPlugin = nullptr;
ESDConnectionManager* sConnectionManager = nullptr;

std::string LanguageOf(const std::string& inInfo)
{
	std::string language = "en";
	try
	{
		nlohmann::json info;
		nlohmann::json application;
		if (EPLJSONParser::Parse(inInfo, info) && EPLJSONUtils::GetObjectByName(info, "application", application))
			language = EPLJSONUtils::GetStringByName(application, "language", language);
	}
	catch (...)
	{
		// Info that is not JSON leaves the language at English.
	}
	return language;
}
}

// Started by the Stream Deck application as
//   streamdeck-vlc -port <port> -pluginUUID <uuid> -registerEvent <event> -info <json>
// with the four pairs in any order.
int main(int argc, const char* const argv[])
{
	ESDPlatform::KeepFreedMemoryForReuse();
	const std::vector<std::string> arguments = ESDPlatform::GetCommandLineArguments(argc, argv);
	if (arguments.size() != 8)
		return 1;

	int port = 0;
	std::string pluginUUID;
	std::string registerEvent;
	std::string info;
	for (int pair = 0; pair < 4; ++pair)
	{
		const std::string& option = arguments[2 * pair];
		const std::string& value = arguments[2 * pair + 1];
		if (option == "-port")
			port = std::atoi(value.c_str());
		else if (option == "-pluginUUID")
			pluginUUID = value;
		else if (option == "-registerEvent")
			registerEvent = value;
		else if (option == "-info")
			info = value;
	}

	if (port == 0 || pluginUUID.empty() || registerEvent.empty() || info.empty())
		return 1;

	// From here on the plugin's timer thread runs beside this one.
	sPlugin = new VlcStreamDeckPlugin();

	ESDLocalizer::Initialize(LanguageOf(info));

	sConnectionManager = new ESDConnectionManager(port, pluginUUID, registerEvent, info, sPlugin);
	// OpenDeck ends its plugins with SIGTERM when it quits.
	sConnectionManager->EndOnTerminationSignals();
	sConnectionManager->Run();

	// The connection has ended, or a termination signal came, but the timer thread or the
	// players' queues may still wait on a VLC that does not answer. Returning from main would
	// run the static destructors (the libraries' included) under those threads' feet, so the
	// process ends here at once; the plugin object and the connection manager go with it.
	std::_Exit(0);
}
