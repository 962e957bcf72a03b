// Running a program's command-line client to its end, in a session of its own, with a fixed
// environment: how the tests drive tmux and GNU screen.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "e2e/pty_session.h"

namespace dezaridu::e2e {

// The search path the programs get.
inline constexpr char kSearchPath[] = "/usr/local/bin:/usr/bin:/bin";
// Between two looks at a program's state: each look may run a program.
inline constexpr std::chrono::milliseconds kLookInterval{10};

// The full path of `name` on the search path the programs get, or empty.
std::string FindProgram(const std::string& name);

// `text` quoted for the shell.
std::string ShellQuoted(const std::string& text);

// A fixed, clean environment: the test runner's TERM, locale and HOME must not leak in,
// and CI has no terminal at all.
std::vector<std::string> CleanEnvironment(const std::string& home,
                                          std::vector<std::string> extra = {});

struct CommandResult {
  bool finished = false;  // false: killed at the deadline
  int exitCode = -1;
  std::string output;  // standard output and error together
};

// Runs `argv` to its end, in a session of its own with no terminal and nothing on standard
// input.
CommandResult RunCommand(std::vector<std::string> argv, std::vector<std::string> environment,
                         std::chrono::milliseconds timeout = kDefaultTimeout);

}  // namespace dezaridu::e2e
