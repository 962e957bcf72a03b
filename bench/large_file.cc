#include "bench/large_file.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <stdexcept>

#include "bench/contender.h"
#include "bench/form_sample.h"
#include "bench/process_probe.h"
#include "scratch_dir.h"

namespace dezaridu::bench {
namespace {

using e2e::Clock;

constexpr std::size_t kMegabyte = 1000 * 1000;

constexpr char kPattern[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// The configuration file with a first line of `bytes` printable characters without a
// blank and with no repeat within a field's width, so that a cut or a shift would show.
// Written in pieces: the harness must stay small, since a child started by it is charged
// with the harness's own memory until it executes its program.
void WriteLargeConfigFile(const std::string& path, std::size_t bytes) {
  std::string piece;
  while (piece.size() < kMegabyte) piece += kPattern;
  piece.resize(kMegabyte);  // a multiple of the pattern, so pieces join seamlessly
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (std::size_t left = bytes; left > 0;) {
    const std::size_t n = std::min(left, piece.size());
    out.write(piece.data(), static_cast<std::streamsize>(n));
    left -= n;
  }
  const std::string rest = SampleConfigFile();
  out << rest.substr(rest.find("\r\n"));
  if (!out) throw std::runtime_error("cannot write the large configuration file");
}

// Wall time from start to end of `cat FILE > /dev/null`.
double CatMilliseconds(const std::string& catPath, const std::string& file) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::string program = catPath;
  std::string argument = file;
  char* argv[] = {program.data(), argument.data(), nullptr};
  char* envp[] = {nullptr};
  const Clock::time_point start = Clock::now();
  pid_t pid;
  const int failed = posix_spawn(&pid, catPath.c_str(), &actions, nullptr, argv, envp);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) throw std::runtime_error("cannot start cat");
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  const Clock::time_point end = Clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("cat failed");
  return std::chrono::duration<double, std::milli>(end - start).count();
}

// cat's own peak memory. The rusage of a child counts the memory of the harness that
// forked it, so cat is traced instead and its VmHWM read as it exits.
std::int64_t CatPeakKib(const std::string& catPath, const std::string& file) {
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("cannot fork");
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null < 0 || dup2(null, 1) < 0) _exit(127);
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    raise(SIGSTOP);
    execl(catPath.c_str(), catPath.c_str(), file.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  std::int64_t peak = -1;
  int status = 0;
  waitpid(pid, &status, 0);  // the SIGSTOP before exec
  ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL);
  ptrace(PTRACE_CONT, pid, nullptr, nullptr);
  while (waitpid(pid, &status, 0) == pid && WIFSTOPPED(status)) {
    int signal = 0;
    if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
      peak = PeakResidentKib(pid);
    } else if (WSTOPSIG(status) != SIGTRAP) {
      signal = WSTOPSIG(status);
    }
    ptrace(PTRACE_CONT, pid, nullptr, signal);
  }
  return peak;
}

}  // namespace

LargeFileResult MeasureLargeFile(const std::string& editorPath, const std::string& catPath,
                                 std::size_t megabytes, int runs) {
  LargeFileResult result;
  result.megabytes = megabytes;
  std::string shown;  // what field 1 shows of the line
  while (shown.size() < 40) shown += kPattern;
  const std::vector<std::string> rows = SampleScreenRows(shown.substr(0, 40));
  Contender editor;
  editor.name = "dezaridu";
  editor.argv = {editorPath, "MG.CFG"};
  editor.formComplete = [&rows](const e2e::VirtualTerminal& t) {
    for (int row = 1; row <= kRows; ++row) {
      if (t.RowText(row) != rows[static_cast<std::size_t>(row - 1)]) return false;
    }
    return t.Cursor().visible && t.Cursor().row == 3 && t.Cursor().column == 35;
  };
  ScratchDir dir;
  try {
    WriteLargeConfigFile(dir.PathOf("MG.CFG"), megabytes * kMegabyte);
    dir.Write("MG.TXT", SampleCommentsFile());
    // The first read may find a cold cache.
    result.catPeakKib.push_back(CatPeakKib(catPath, dir.PathOf("MG.CFG")));
    for (int i = 0; i < runs; ++i) {
      RunResult run;
      {
        ContenderRun session(editor, run, dir.Path());
        session.WaitForForm();
        session.Finish();
      }
      result.editorMilliseconds.push_back(run.firstScreenMilliseconds);
      result.editorPeakKib.push_back(run.peakKib);
      result.catMilliseconds.push_back(CatMilliseconds(catPath, dir.PathOf("MG.CFG")));
    }
  } catch (const std::exception& e) {
    result.error = e.what();
  }
  return result;
}

}  // namespace dezaridu::bench
