#if defined(__APPLE__)

#include "host/ESDPlatform.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <mach-o/dyld.h>
#include <stdlib.h>

std::string ESDPlatform::GetExecutablePath()
{
	// dyld gives the path the executable was started by, which may hold symbolic links
	// and "." or ".." components; realpath turns it into the file's own path.
	uint32_t size = 0;
	_NSGetExecutablePath(nullptr, &size);
	std::string started(size, '\0');
	if (size == 0 || _NSGetExecutablePath(started.data(), &size) != 0)
		return {};
	char resolved[PATH_MAX];
	if (realpath(started.c_str(), resolved) == nullptr)
		return {};
	return resolved;
}

std::vector<std::string> ESDPlatform::GetCommandLineArguments(int argc, const char* const argv[])
{
	// macOS hands programs their arguments in UTF-8.
	return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{};
}

void ESDPlatform::KeepFreedMemoryForReuse()
{
	// The system allocator keeps freed memory in its zones on its own; nothing to set.
}


std::vector<std::string> ESDPlatform::GetVlcSettingsFiles()
{
	const char* home = std::getenv("HOME");
	if (home == nullptr || home[0] != '/')
		return {};
	return {std::string(home) + "/Library/Preferences/org.videolan.vlc/vlcrc"};
}

bool ESDPlatform::FillWithSecureRandom(unsigned char* outBytes, std::size_t inSize)
{
	// The kernel's generator, which never fails.
	arc4random_buf(outBytes, inSize);
	return true;
}

#endif
