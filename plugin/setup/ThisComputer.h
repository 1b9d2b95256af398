#pragma once

#include <string>

// Whether a VLC host of the settings is this computer: a loopback address ("127.0.0.1",
// "127.0.1.1", "::1"), "localhost", or no host at all (the plugin then uses 127.0.0.1).
bool isThisComputer(const std::string& inHost);
