#if defined(__linux__)

#include "host/ESDPlatform.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/random.h>
#include <sys/stat.h>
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

namespace
{
std::string environment(const char* inName)
{
	const char* value = std::getenv(inName);
	return value != nullptr ? value : "";
}

bool isFolder(const std::string& inPath)
{
	struct stat status
	{
	};
	return ::stat(inPath.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}
}

std::vector<std::string> ESDPlatform::GetVlcSettingsFiles()
{
	const std::string home = environment("HOME");
	// The XDG base directories take absolute paths only.
	std::string config = environment("XDG_CONFIG_HOME");
	if (config.empty() || config[0] != '/')
		config = home.empty() || home[0] != '/' ? "" : home + "/.config";
	if (config.empty())
		return {};
	std::vector<std::string> files{config + "/vlc/vlcrc"};
	if (home.empty() || home[0] != '/')
		return files;
	// A sandboxed VLC keeps its settings in a home of its own.
	if (isFolder(home + "/.var/app/org.videolan.VLC"))
		files.push_back(home + "/.var/app/org.videolan.VLC/config/vlc/vlcrc");
	if (isFolder(home + "/snap/vlc"))
		files.push_back(home + "/snap/vlc/current/.config/vlc/vlcrc");
	return files;
}

bool ESDPlatform::FillWithSecureRandom(unsigned char* outBytes, std::size_t inSize)
{
	std::size_t filled = 0;
	while (filled < inSize)
	{
		const ssize_t step = ::getrandom(outBytes + filled, inSize - filled, 0);
		if (step < 0 && errno == EINTR)
			continue;
		if (step <= 0)
			return false;
		filled += static_cast<std::size_t>(step);
	}
	return true;
}

#endif
