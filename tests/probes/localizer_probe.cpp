// localizer_probe <first language> <second language> <key>...
// Prints one JSON object on standard output: the plugin folder that the search found,
// the lookup of the first key before any Initialize, and the lookups of every key after
// Initialize was called with the first and then the second language.
#include <iostream>

#include <nlohmann/json.hpp>

#include "host/ESDLocalizer.h"
#include "host/ESDUtilities.h"

int main(int argc, char* argv[])
{
	if (argc < 4)
		return 2;
	nlohmann::json report;
	report["pluginPath"] = ESDUtilities::GetPluginPath();
	report["before"] = ESDLocalizer::GetLocalizedString(argv[3]);
	ESDLocalizer::Initialize(argv[1]);
	ESDLocalizer::Initialize(argv[2]);
	report["lookups"] = nlohmann::json::array();
	for (int i = 3; i < argc; ++i)
		report["lookups"].push_back(ESDLocalizer::GetLocalizedString(argv[i]));
	std::cout << report.dump() << std::endl;
	return 0;
}
