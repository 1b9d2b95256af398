#pragma once

#include <cstddef>
#include <sys/types.h>
#include <unistd.h>

// The resident memory of a running process, as Linux reports it in /proc/<pid>/status.
// Sanitizer builds keep shadow memory and quarantines that dwarf the plugin's own, so
// tests check memory figures in the normal build only; a system without /proc (Windows,
// macOS) gives no figures, and a test there says it did not measure.
//
//   const std::size_t before = ResidentMemory::current();
//   ... work, and the checks of what it did ...
//   if (const char* reason = ResidentMemory::notMeasured())
//       GTEST_SKIP() << reason;
//   EXPECT_LT(ResidentMemory::peak() - before, 64u << 20);
namespace ResidentMemory
{
// Bytes resident now (VmRSS), and the most that were resident at once (VmHWM); 0 when the
// process or the figure cannot be read.
std::size_t current(pid_t pid = getpid());
std::size_t peak(pid_t pid = getpid());

// Resets the peak to the current figure, so that peak() then covers what follows.
void resetPeak(pid_t pid = getpid());

bool distortedBySanitizers();

// Why this build's figures say nothing (no /proc, or sanitizers), or null when they do.
const char* notMeasured();
}
