#include "TestPaths.h"

namespace TestPaths
{
std::string pluginExecutable() { return VSD_PLUGIN_EXECUTABLE; }
std::string pluginFolder() { return VSD_PLUGIN_FOLDER; }
std::string sourceDir() { return VSD_SOURCE_DIR; }
std::string binaryDir() { return VSD_BINARY_DIR; }
}
