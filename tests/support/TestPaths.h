#pragma once

#include <string>

// Where the build put the things that tests run.
//
//     ChildProcess plugin(TestPaths::pluginExecutable(), arguments, TestPaths::pluginFolder());
//     std::ifstream sample(TestPaths::sourceDir() + "/tests/data/vlc-status-playing.json");
//
// A Linux build configured with VSD_WINDOWS_BUILD also knows a Windows build: with
// VSD_TEST_WINDOWS=1 in the environment, the plugin executable, its folder and the
// localizer probe are that build's, and they run through Wine (pluginLauncher();
// launchPlugin and launchProgram of PluginLaunch.h use it).
namespace TestPaths
{
std::string pluginExecutable();  // the plugin executable, inside the plugin folder
std::string pluginFolder();      // the com.brisko.vlc.sdPlugin folder that holds it
std::string pluginLauncher();    // the program that runs it (Wine), or empty text
std::string localizerProbe();    // the localizer probe of the same build
std::string sourceDir();         // the project's source tree
std::string binaryDir();         // the build tree

// A local absolute path as the plugin sees it ("/tmp/x" is "Z:/tmp/x" under Wine).
std::string asSeenByPlugin(const std::string& localPath);

// The bytes of a file of tests/data ("vlc-status-playing.json"); empty for none.
std::string dataFile(const std::string& inName);
}
