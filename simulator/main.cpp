// deck-simulator: a Stream Deck application of our own for trying the plugin without
// the hardware. It starts the plugin, plays the host side of the plugin protocol and
// serves a virtual deck on http://127.0.0.1.

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>

#include <boost/asio.hpp>

#include "Deck.h"
#include "GlobalSettingsStore.h"
#include "Simulator.h"

namespace
{
const char kPasswordVariable[] = "DECK_SIMULATOR_VLC_PASSWORD";
const char kSecondPasswordVariable[] = "DECK_SIMULATOR_SECOND_VLC_PASSWORD";
// The further player that --second-vlc-port adds: its id (8 hex digits) and name.
const char kSecondPlayerId[] = "00000002";
const char kSecondPlayerName[] = "Second VLC";

void printUsage()
{
	std::cout <<
		"usage: deck-simulator [options]\n"
		"  --plugin-folder DIR      the .sdPlugin folder to run (default: the build's)\n"
		"  --plugin-executable FILE the executable to start (default: the manifest's CodePath)\n"
		"  --port N                 the port of the deck page and of the plugin connection (default: a free one)\n"
		"  --language CODE          the application language handed to the plugin (default: en)\n"
		"  --platform NAME          the platform handed to the plugin (default: mac)\n"
		"  --device NAME            the device: standard (5x3 keys), plus (Stream Deck +: 4x2 keys, four dials\n"
		"                           and the touch strip) or xl (Stream Deck XL: 8x4 keys) (default: standard)\n"
		"  --dials NAME,...         the dial actions on the dials first, in order (\"delaydial,chapterdial\";\n"
		"                           default: the manifest's order)\n"
		"  --vlc-host HOST          put vlcHost into the global settings\n"
		"  --vlc-port PORT          put vlcPort into the global settings\n"
		"                           (vlcPassword is taken from the environment variable " << kPasswordVariable << ")\n"
		"  --second-vlc-port PORT   add a second player, \"" << kSecondPlayerName << "\" on 127.0.0.1 and PORT, to the global\n"
		"                           settings (its password from " << kSecondPasswordVariable << ")\n"
		"  --save-settings          keep the global settings in " << GlobalSettingsStore::defaultFilePath() << "\n"
		"  --settings-file FILE     keep the global settings in FILE\n"
		"  --quiet                  do not copy the log panel to standard output\n"
		"  --web-folder DIR         the deck page's files (default: the source tree's)\n";
}

bool parseOptions(int argc, char** argv, SimulatorOptions& options)
{
	options.pluginFolder = VSD_SIMULATOR_PLUGIN_FOLDER;
	options.webFolder = VSD_SIMULATOR_WEB_FOLDER;
	for (int i = 1; i < argc; ++i)
	{
		const std::string option = argv[i];
		auto value = [&](std::string& target) {
			if (i + 1 >= argc)
				return false;
			target = argv[++i];
			return true;
		};
		std::string text;
		bool ok = true;
		if (option == "--plugin-folder")
			ok = value(options.pluginFolder);
		else if (option == "--plugin-executable")
			ok = value(options.pluginExecutable);
		else if (option == "--web-folder")
			ok = value(options.webFolder);
		else if (option == "--language")
			ok = value(options.language);
		else if (option == "--platform")
			ok = value(options.platform);
		else if (option == "--device")
			ok = value(options.device) && findDeviceModel(options.device);
		else if (option == "--dials" && (ok = value(text)))
		{
			std::size_t from = 0;
			while (from <= text.size())
			{
				const std::size_t comma = std::min(text.find(',', from), text.size());
				if (comma > from)
					options.dials.push_back(text.substr(from, comma - from));
				from = comma + 1;
			}
		}
		else if (option == "--settings-file")
			ok = value(options.settingsFile);
		else if (option == "--save-settings")
			options.settingsFile = GlobalSettingsStore::defaultFilePath();
		else if (option == "--quiet")
			options.echoLog = false;
		else if (option == "--vlc-host" && (ok = value(text)))
			options.presetSettings["vlcHost"] = text;
		else if (option == "--vlc-port" && (ok = value(text)))
			options.presetSettings["vlcPort"] = text;
		else if (option == "--second-vlc-port" && (ok = value(text)))
			options.presetSettings["vlcPlayers"] = nlohmann::json::array(
			    {{{"id", kSecondPlayerId}, {"name", kSecondPlayerName}, {"host", "127.0.0.1"}, {"port", text},
			      {"password", ""}}});
		else if (option == "--port" && (ok = value(text)))
		{
			char* end = nullptr;
			const long port = std::strtol(text.c_str(), &end, 10);
			ok = !text.empty() && *end == '\0' && port >= 0 && port <= 65535;
			options.port = static_cast<unsigned short>(port);
		}
		else if (option == "--help" || option == "-h")
		{
			printUsage();
			std::exit(0);
		}
		else
			ok = false;
		if (!ok)
		{
			std::cerr << "deck-simulator: bad option " << option << "\n";
			printUsage();
			return false;
		}
	}
	// The password comes through the environment, never the command line, where every
	// user of the machine could read it; the plugin does not inherit it.
	if (const char* password = std::getenv(kPasswordVariable))
	{
		options.presetSettings["vlcPassword"] = std::string(password);
		::unsetenv(kPasswordVariable);
	}
	if (const char* password = std::getenv(kSecondPasswordVariable))
	{
		if (options.presetSettings.contains("vlcPlayers"))
			options.presetSettings["vlcPlayers"][0]["password"] = std::string(password);
		::unsetenv(kSecondPasswordVariable);
	}
	return true;
}
}

int main(int argc, char** argv)
{
	SimulatorOptions options;
	if (!parseOptions(argc, argv, options))
		return 2;
	std::signal(SIGPIPE, SIG_IGN);

	boost::asio::io_context io;
	Simulator simulator(io, options);
	std::string error;
	try
	{
		if (!simulator.start(error))
		{
			std::cerr << "deck-simulator: " << error << "\n";
			return 1;
		}
	}
	catch (const std::exception& e)
	{
		std::cerr << "deck-simulator: " << e.what() << "\n";
		return 1;
	}
	std::cout << "deck page: " << simulator.pageUrl() << std::endl;

	boost::asio::signal_set stopSignals(io, SIGINT, SIGTERM);
	stopSignals.async_wait([&](const boost::system::error_code& ec, int) {
		if (!ec)
			simulator.shutdown();
	});
	io.run();
	return 0;
}
