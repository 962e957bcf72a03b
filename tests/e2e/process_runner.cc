/*
 * Finds programs on a fixed search path, quotes text for the shell, builds a fixed environment,
 * and runs a command to its end with a deadline. RunCommand forks the child into its own session,
 * with /dev/null on standard input and one pipe for both output and error. The parent then
 * alternates between reaping the child, draining the pipe and polling, until the child has ended
 * or the deadline passes.
 */
#include "e2e/process_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <stdexcept>

namespace dezaridu::e2e {

// Directories are tried in kSearchPath order, and the first executable match wins.
std::string FindProgram(const std::string& name) {
  std::istringstream dirs(kSearchPath);
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::string path = dir + "/" + name;
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return {};
}

std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  // Each single quote closes the quoting, adds an escaped quote and reopens it: it's becomes
  // 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::vector<std::string> CleanEnvironment(const std::string& home, std::vector<std::string> extra) {
  std::vector<std::string> environment = {std::string("PATH=") + kSearchPath, "TERM=xterm-256color",
                                          "LANG=C.UTF-8", "HOME=" + home};
  environment.insert(environment.end(), extra.begin(), extra.end());
  return environment;
}

CommandResult RunCommand(std::vector<std::string> argv, std::vector<std::string> environment,
                         std::chrono::milliseconds timeout) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  std::vector<char*> args;
  for (std::string& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // Being a session and group leader lets kill(-pid) below reach everything the child started.
    setsid();
    const int null = open("/dev/null", O_RDONLY);
    // Exit code 126 means a redirection failed and 127 means execve failed; execve does no path
    // search, so args[0] must be a full path.
    if (null < 0 || dup2(null, 0) < 0 || dup2(ends[1], 1) < 0 || dup2(ends[1], 2) < 0) _exit(126);
    close(null);
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  // Without this close, the parent's own write end would keep read from ever returning 0.
  close(ends[1]);
  fcntl(ends[0], F_SETFL, O_NONBLOCK);

  CommandResult result;
  const auto deadline = Clock::now() + timeout;
  bool reaped = false;
  int status = 0;
  for (;;) {
    // A server it started may hold the pipe open: once the client itself is gone, what
    // the pipe holds then is all there is.
    if (!reaped) reaped = waitpid(pid, &status, WNOHANG) == pid;
    char buffer[4096];
    ssize_t n;
    while ((n = read(ends[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, n);
    if (reaped || n == 0) break;
    if (Clock::now() >= deadline) {
      // A timed-out result keeps finished false and exitCode -1, with whatever output arrived.
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      close(ends[0]);
      return result;
    }
    pollfd readable{ends[0], POLLIN, 0};
    poll(&readable, 1, static_cast<int>(kLookInterval.count()));
  }
  if (!reaped) waitpid(pid, &status, 0);
  close(ends[0]);
  result.finished = true;
  // A death by signal is reported as 128 plus the signal number, so SIGKILL gives 137.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

}  // namespace dezaridu::e2e
