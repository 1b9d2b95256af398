#pragma once

#include <string>

// Where the build put the things that tests run.
//
//     ChildProcess plugin(TestPaths::pluginExecutable(), arguments, TestPaths::pluginFolder());
//     std::ifstream sample(TestPaths::sourceDir() + "/tests/data/vlc-status-playing.json");
namespace TestPaths
{
std::string pluginExecutable();  // the built plugin executable, inside the plugin folder
std::string pluginFolder();      // the built com.brisko.vlc.sdPlugin folder
std::string sourceDir();         // the project's source tree
std::string binaryDir();         // the build tree
}
