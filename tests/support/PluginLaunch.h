#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"

// Starts the built plugin executable as the Stream Deck application starts it: from the
// plugin folder, with the four option/value pairs.
//
//     StreamDeckHost host;
//     auto plugin = launchPlugin(host.port(), "PLUGIN-UUID");
//     ASSERT_TRUE(host.waitForFrame(0));    // the registration
//
//     auto refused = launchPlugin({"-port", "abc"});
//     ASSERT_TRUE(refused->waitForExit(std::chrono::seconds(20)));
//
//     auto probe = launchProgram(TestPaths::localizerProbe(), {"en", "en", "A"});
//
// Every program runs through TestPaths::pluginLauncher() when there is one (Wine for the
// Windows build), so that a test runs any build of the plugin alike.

// What the application tells the plugin about itself and the devices (-info).
extern const char* const kApplicationInfo;

// The four pairs in the application's order.
std::vector<std::string> pluginArguments(const std::string& port, const std::string& pluginUUID = "PLUGIN-UUID",
                                         const std::string& registerEvent = "registerPlugin",
                                         const std::string& info = kApplicationInfo);

std::unique_ptr<ChildProcess> launchPlugin(const std::vector<std::string>& arguments);
// Connecting to a StreamDeckHost on `port`; `extraEnvironment` as ChildProcess takes it.
std::unique_ptr<ChildProcess> launchPlugin(unsigned short port, const std::string& pluginUUID,
                                           const std::vector<std::string>& extraEnvironment = {});

// Another program of the plugin's build, such as a probe.
std::unique_ptr<ChildProcess> launchProgram(const std::string& executable, const std::vector<std::string>& arguments,
                                            const std::string& workingDirectory = {},
                                            const std::vector<std::string>& extraEnvironment = {});
