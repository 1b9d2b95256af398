#include "ProcessMeter.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

std::uint64_t ProcessMeter::cpuNanoseconds() const
{
	// The first field of each thread's schedstat is its time on a CPU in nanoseconds,
	// far finer than the clock ticks of /proc/<pid>/stat.
	std::uint64_t total = 0;
	const std::filesystem::path tasks = "/proc/" + std::to_string(mPid) + "/task";
	std::error_code error;
	for (const auto& task : std::filesystem::directory_iterator(tasks, error))
	{
		std::ifstream schedstat(task.path() / "schedstat");
		std::uint64_t onCpu = 0;
		if (schedstat >> onCpu)
			total += onCpu;
	}
	return total;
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
