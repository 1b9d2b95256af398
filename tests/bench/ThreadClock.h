#pragma once

#include <cstdint>
#include <time.h>

// The calling thread's time on a CPU so far, in nanoseconds.
//
//     const std::uint64_t before = threadCpuNanoseconds();
//     work();
//     const std::uint64_t used = threadCpuNanoseconds() - before;
inline std::uint64_t threadCpuNanoseconds()
{
	timespec used{};
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
	return static_cast<std::uint64_t>(used.tv_sec) * 1000000000u + static_cast<std::uint64_t>(used.tv_nsec);
}
