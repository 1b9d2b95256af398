#include "ProcessMeter.h"

#include <fstream>
#include <sstream>
#include <string>
#include <time.h>

std::uint64_t ProcessMeter::cpuNanoseconds() const
{
	// The process's CPU clock counts every thread it has had, those that have already
	// ended included (the threads listed under /proc/<pid>/task are only the live ones),
	// and in nanoseconds, far finer than the clock ticks of /proc/<pid>/stat.
	clockid_t clock;
	timespec used{};
	if (clock_getcpuclockid(mPid, &clock) != 0 || clock_gettime(clock, &used) != 0)
		return 0;
	return static_cast<std::uint64_t>(used.tv_sec) * 1000000000u + static_cast<std::uint64_t>(used.tv_nsec);
}

std::uint64_t ProcessMeter::peakResidentKilobytes() const
{
	std::ifstream status("/proc/" + std::to_string(mPid) + "/status");
	std::string line;
	while (std::getline(status, line))
	{
		if (line.rfind("VmHWM:", 0) == 0)
		{
			std::istringstream fields(line.substr(6));
			std::uint64_t kilobytes = 0;
			fields >> kilobytes;
			return kilobytes;
		}
	}
	return 0;
}
