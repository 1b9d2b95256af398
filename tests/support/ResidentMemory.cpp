#include "ResidentMemory.h"

#include <fstream>
#include <sstream>
#include <string>

namespace
{
std::size_t statusFigure(pid_t pid, const std::string& name)
{
	std::ifstream status("/proc/" + std::to_string(pid) + "/status");
	std::string line;
	while (std::getline(status, line))
	{
		if (line.compare(0, name.size() + 1, name + ":") != 0)
			continue;
		std::istringstream fields(line.substr(name.size() + 1));
		std::size_t kilobytes = 0;
		fields >> kilobytes;
		return kilobytes * 1024;
	}
	return 0;
}
}

std::size_t ResidentMemory::current(pid_t pid)
{
	return statusFigure(pid, "VmRSS");
}

std::size_t ResidentMemory::peak(pid_t pid)
{
	return statusFigure(pid, "VmHWM");
}

void ResidentMemory::resetPeak(pid_t pid)
{
	// Writing 5 to clear_refs resets VmHWM to the current resident size.
	std::ofstream("/proc/" + std::to_string(pid) + "/clear_refs") << "5";
}

// GCC names the sanitizers with macros; clang 14 defines none of them and answers
// __has_feature instead.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VSD_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VSD_SANITIZED 1
#endif
#endif

bool ResidentMemory::distortedBySanitizers()
{
#ifdef VSD_SANITIZED
	return true;
#else
	return false;
#endif
}

const char* ResidentMemory::notMeasured()
{
#if !defined(__linux__)
	return "resident memory is read from /proc, which this system lacks: not measured here";
#else
	if (distortedBySanitizers())
		return "resident memory is checked in the normal build";
	return nullptr;
#endif
}
