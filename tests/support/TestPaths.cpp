#include "TestPaths.h"

#include <fstream>
#include <iterator>

#include <cstdlib>
#include <cstring>

namespace
{
bool forWindows()
{
	const char* value = std::getenv("VSD_TEST_WINDOWS");
	return value != nullptr && std::strcmp(value, "1") == 0;
}

std::string folderOf(const std::string& inPath)
{
	return inPath.substr(0, inPath.find_last_of('/'));
}
}

namespace TestPaths
{
std::string pluginExecutable() { return forWindows() ? VSD_WINDOWS_PLUGIN_EXECUTABLE : VSD_PLUGIN_EXECUTABLE; }
std::string pluginFolder() { return forWindows() ? folderOf(VSD_WINDOWS_PLUGIN_EXECUTABLE) : VSD_PLUGIN_FOLDER; }
std::string pluginLauncher() { return forWindows() ? VSD_WINE : ""; }
std::string localizerProbe() { return forWindows() ? VSD_WINDOWS_LOCALIZER_PROBE : VSD_LOCALIZER_PROBE; }
std::string sourceDir() { return VSD_SOURCE_DIR; }
std::string binaryDir() { return VSD_BINARY_DIR; }
// Wine's drive Z: is the root of the local file system.
std::string asSeenByPlugin(const std::string& localPath) { return forWindows() ? "Z:" + localPath : localPath; }
}

std::string TestPaths::dataFile(const std::string& inName)
{
	std::ifstream file(sourceDir() + "/tests/data/" + inName, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
