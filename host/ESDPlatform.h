#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The operating-system services that start-up needs: where the running executable lies,
// the command line as UTF-8 text, and the memory allocator's settings; and those of the one
// button that sets VLC up on this computer: where VLC keeps its settings, the system's secure
// random source, and files written whole or not at all. Each platform has its own source file
// beside this header (ESDPlatformLinux.cpp, ESDPlatformMac.cpp, ESDPlatformWindows.cpp); the
// files of Linux and macOS, which are alike, are in ESDPlatformPosix.cpp. Paths are UTF-8.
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

	// VLC's settings files (vlcrc) of this user, the one of VLC installed the system's own way
	// first: macOS ~/Library/Preferences/org.videolan.vlc/vlcrc, Windows %APPDATA%\vlc\vlcrc,
	// Linux $XDG_CONFIG_HOME/vlc/vlcrc (~/.config/vlc/vlcrc), then the Flatpak's and the Snap's
	// when their VLC has a home here. Empty when the user's folders cannot be found.
	static std::vector<std::string> GetVlcSettingsFiles();

	// Fills the buffer from the system's secure random source; false when it gives nothing.
	static bool FillWithSecureRandom(unsigned char* outBytes, std::size_t inSize);

	enum class FileRead
	{
		Read,
		Missing,     // no such file
		Unreadable,  // there, but it cannot be read (or is larger than the limit)
	};
	// Reads a whole file of at most inLimit bytes.
	static FileRead ReadWholeFile(const std::string& inPath, std::size_t inLimit, std::string& outContents);

	// Makes the folder that inPath lies in, and those above it, as the user's own (readable by
	// the user alone where the system has such rights); true when it is there.
	static bool MakeFolderOf(const std::string& inPath);

	enum class FileCreate
	{
		Created,
		Exists,  // there already: left as it is
		Failed,
	};
	// Creates inPath with inContents, readable by the user alone; never touches a file that is there.
	static FileCreate CreateNewFile(const std::string& inPath, const std::string& inContents);

	// Replaces inPath, or creates it, with inContents, readable by the user alone: writes a
	// temporary file in the same folder, flushes it to the disk and renames it over inPath, so
	// that a crash leaves the old file or the new one, never a part of one. A failure leaves
	// inPath as it was and no temporary file behind.
	static bool ReplaceFile(const std::string& inPath, const std::string& inContents);
};
