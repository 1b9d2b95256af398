#pragma once

#include <string>

// One GET of VLC's status on a connection of its own, as plainly as Beast allows: the
// yardstick for the plugin's key press round trip. Returns false on any failure.
bool bareVlcStatusRequest(const std::string& inHost, const std::string& inPort, const std::string& inPassword);
