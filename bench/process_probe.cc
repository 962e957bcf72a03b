/*
 * Reads a process's /proc files by pid. Counters and peak memory come from labelled lines of
 * status, the scheduling state from stat, the current system call from syscall, and CPU time from
 * schedstat. Each call opens its file afresh, and no state is shared between calls.
 */
#include "bench/process_probe.h"

#include <sys/syscall.h>

#include <fstream>
#include <sstream>
#include <string>

namespace dezaridu::bench {
namespace {

std::string ProcPath(pid_t pid, const char* file) {
  return "/proc/" + std::to_string(pid) + "/" + file;
}

// The number after `key` in /proc/PID/status, or -1.
std::int64_t StatusValue(pid_t pid, const std::string& key) {
  std::ifstream in(ProcPath(pid, "status"));
  for (std::string line; std::getline(in, line);) {
    // The keys passed in end with their colon, so one key cannot match a longer name that shares
    // its start.
    if (line.compare(0, key.size(), key) == 0) {
      std::istringstream value(line.substr(key.size()));
      std::int64_t number = -1;
      value >> number;
      return number;
    }
  }
  return -1;
}

char State(pid_t pid) {
  std::ifstream in(ProcPath(pid, "stat"));
  std::string line;
  std::getline(in, line);
  // The state letter is taken two characters after the last ')', since the command name inside the
  // parentheses may itself hold ')' or spaces.
  std::size_t close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() ? '?' : line[close + 2];
}

}  // namespace

bool WaitsForInput(pid_t pid) {
  if (State(pid) != 'S') return false;
  std::ifstream in(ProcPath(pid, "syscall"));
  long number = -1;
  // "running", or unreadable without the right to trace it: the sleep alone must do.
  if (!(in >> number)) return true;
  // The first field of /proc/PID/syscall is the number of the call the process is blocked in.
  switch (number) {
    case SYS_read:
    case SYS_readv:
    case SYS_poll:
    case SYS_ppoll:
    case SYS_select:
    case SYS_pselect6:
    case SYS_epoll_wait:
    case SYS_epoll_pwait:
      return true;
    default:
      return false;
  }
}

std::int64_t CpuNanoseconds(pid_t pid) {
  std::ifstream in(ProcPath(pid, "schedstat"));
  std::int64_t onCpu = -1;
  in >> onCpu;
  return onCpu;
}

std::int64_t VoluntarySwitches(pid_t pid) { return StatusValue(pid, "voluntary_ctxt_switches:"); }

std::int64_t PeakResidentKib(pid_t pid) { return StatusValue(pid, "VmHWM:"); }

}  // namespace dezaridu::bench
