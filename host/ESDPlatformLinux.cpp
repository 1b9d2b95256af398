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

#endif
