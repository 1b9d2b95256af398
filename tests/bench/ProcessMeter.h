#pragma once

#include <cstdint>
#include <sys/types.h>

// Reads what another process has used so far, from /proc.
class ProcessMeter
{
public:
	explicit ProcessMeter(pid_t inPid) : mPid(inPid) {}

	// Time on a CPU of all the process's threads together, ended ones included, in nanoseconds.
	std::uint64_t cpuNanoseconds() const;
	// The peak resident set size (VmHWM), in kilobytes; 0 where there is no /proc to read it from.
	std::uint64_t peakResidentKilobytes() const;

private:
	pid_t mPid;
};
