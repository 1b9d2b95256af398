#pragma once

#include <string>

// The one operating-system service that start-up needs: where the running executable
// lies. Each platform has its own source file beside this header.
class ESDPlatform
{
public:
	// The absolute path of the running executable, or empty text when it cannot be had.
	static std::string GetExecutablePath();
};
