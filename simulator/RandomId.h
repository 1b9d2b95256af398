#pragma once

#include <string>

// A fresh identifier of 32 upper-case hexadecimal digits (128 random bits), the form the
// Stream Deck application gives plugin instances, key contexts and devices.
std::string randomId();
