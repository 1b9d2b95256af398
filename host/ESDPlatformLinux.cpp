#if defined(__linux__)

#include "host/ESDPlatform.h"

#include <climits>
#include <unistd.h>

std::string ESDPlatform::GetExecutablePath()
{
	// The kernel keeps the resolved path of the running image behind /proc/self/exe.
	char buffer[PATH_MAX];
	const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
	if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer)
		return {};
	return std::string(buffer, static_cast<size_t>(length));
}

std::vector<std::string> ESDPlatform::GetCommandLineArguments(int argc, const char* const argv[])
{
	// The bytes as the parent passed them: UTF-8 on any current Linux.
	return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{};
}

#endif
