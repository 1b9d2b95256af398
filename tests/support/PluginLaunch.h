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

// What the application tells the plugin about itself and the devices (-info).
extern const char* const kApplicationInfo;

// The four pairs in the application's order.
std::vector<std::string> pluginArguments(const std::string& port, const std::string& pluginUUID = "PLUGIN-UUID",
                                         const std::string& registerEvent = "registerPlugin",
                                         const std::string& info = kApplicationInfo);

std::unique_ptr<ChildProcess> launchPlugin(const std::vector<std::string>& arguments);
// Connecting to a StreamDeckHost on `port`.
std::unique_ptr<ChildProcess> launchPlugin(unsigned short port, const std::string& pluginUUID);
