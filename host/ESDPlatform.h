#pragma once

#include <string>
#include <vector>

// The operating-system services that start-up needs: where the running executable lies,
// the command line as UTF-8 text, and the memory allocator's settings. Each platform has its
// own source file beside this header (ESDPlatformLinux.cpp, ESDPlatformMac.cpp,
// ESDPlatformWindows.cpp).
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

	// Makes the allocator keep the memory that one poll's frames free for the next poll. The
	// timer thread allocates a poll's frames and the event loop frees them once written; with
	// its default settings glibc hands that memory back to the system after each poll and takes
	// it anew, page by page, at the next one (with 1000 keys a fifth of a poll's CPU time).
	// Call once, first thing.
	static void KeepFreedMemoryForReuse();
};
