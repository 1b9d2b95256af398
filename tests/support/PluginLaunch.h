#pragma once

#include <memory>
#include <string>

#include "ChildProcess.h"

// Starts the built plugin executable as the Stream Deck application starts it: from the
// plugin folder, with the four option/value pairs, connecting to the given port.
std::unique_ptr<ChildProcess> launchPlugin(unsigned short port, const std::string& pluginUUID);
