#pragma once

#include <string>
#include <vector>

// The operating-system services that start-up needs: where the running executable lies,
// and the command line as UTF-8 text. Each platform has its own source file beside this
// header (ESDPlatformLinux.cpp, ESDPlatformMac.cpp, ESDPlatformWindows.cpp).
class ESDPlatform
{
public:
	// The absolute path of the running executable in UTF-8 with '/' between its
	// components (on Windows too: "C:/Users/.../streamdeck-vlc.exe"), or empty text when
	// it cannot be had.
	static std::string GetExecutablePath();

	// The program's arguments after its own name, in UTF-8. `argc` and `argv` are main's;
	// where the system hands them over in another encoding (Windows gives them in the
	// ANSI code page) they are read from the system's own UTF-16 command line instead.
	static std::vector<std::string> GetCommandLineArguments(int argc, const char* const argv[]);
};
