#pragma once

#include <string>

// Where the build put the things that tests run.
namespace TestPaths
{
std::string pluginExecutable();  // the built plugin executable, inside the plugin folder
std::string pluginFolder();      // the built com.brisko.vlc.sdPlugin folder
std::string sourceDir();         // the project's source tree
std::string binaryDir();         // the build tree
}
