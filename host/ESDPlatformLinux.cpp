#if defined(__linux__)

#include "host/ESDPlatform.h"

#include <climits>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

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

void ESDPlatform::KeepFreedMemoryForReuse()
{
#if defined(__GLIBC__)
	// Blocks below 1 MB (a batch of frames is at most 256 KB) come from the heap rather than
	// from a mapping of their own that each free unmaps; up to 4 MB of free heap is kept.
	// Fixed values also end glibc's own adjustment of both, which this pattern defeats.
	mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
	mallopt(M_TRIM_THRESHOLD, 4 * 1024 * 1024);
#endif
}

#endif
