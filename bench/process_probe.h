// What /proc tells of a running program: whether it waits for input, the CPU time it
// has used, how often it woke, and its peak resident memory.
#pragma once

#include <sys/types.h>

#include <cstdint>

namespace dezaridu::bench {

// Sleeping in a call that waits for input (read, poll, select and their kin).
bool WaitsForInput(pid_t pid);
// CPU time used so far in nanoseconds, from the scheduler's own account (finer than
// the clock ticks of /proc/PID/stat); -1 when it cannot be read.
std::int64_t CpuNanoseconds(pid_t pid);
// Times the program gave up the CPU of its own accord: each is one wake-up and sleep.
std::int64_t VoluntarySwitches(pid_t pid);
// VmHWM in KiB; -1 when it cannot be read.
std::int64_t PeakResidentKib(pid_t pid);

}  // namespace dezaridu::bench
