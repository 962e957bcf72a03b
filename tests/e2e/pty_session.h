// Runs a program in a pseudo-terminal whose output feeds a VirtualTerminal, as a sysop's
// terminal would show it. Single-threaded: every wait pumps the output while it polls.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/virtual_terminal.h"

namespace dezaridu::e2e {

using Clock = std::chrono::steady_clock;

// Generous, since CI machines may be slow; a passing wait returns as soon as it holds.
constexpr std::chrono::milliseconds kDefaultTimeout{10000};

// Where the child's standard input or output goes.
struct Stream {
  enum Kind { Terminal, File, Pipe, Closed };
  Kind kind = Terminal;
  std::string path;  // for File: read from (stdin) or created and truncated (stdout)

  static Stream OnTerminal() { return {Terminal, {}}; }
  static Stream ToFile(std::string path) { return {File, std::move(path)}; }
  // Standard input: the test writes with WriteStdin and ends it with CloseStdin.
  // Standard output: collected, see StdoutPipeData.
  static Stream ThroughPipe() { return {Pipe, {}}; }
  // The descriptor is closed when the program starts (`<&-`, `>&-`).
  static Stream ClosedStream() { return {Closed, {}}; }
};

struct SessionOptions {
  std::vector<std::string> argv;  // argv[0] is the program's path
  std::string workingDirectory;   // empty: the test's own
  int rows = 25;
  int columns = 80;
  // The child gets a clean environment (nothing from the test runner, which may set
  // LC_ALL or TERM of its own): these, PATH, and `extraEnvironment` ("NAME=value").
  std::string term = "xterm-256color";
  std::string lang = "C.UTF-8";
  std::vector<std::string> extraEnvironment;
  // What the emulated terminal takes the program's bytes for.
  TerminalEncoding encoding = TerminalEncoding::Utf8;
  // The pty's erase character (VERASE); -1 leaves the kernel's default (127).
  int erase = -1;
  Stream standardInput = Stream::OnTerminal();
  Stream standardOutput = Stream::OnTerminal();
};

struct ExitStatus {
  bool exited = false;  // by exit(); otherwise killed by `signal`
  int code = 0;
  int signal = 0;
  // "exit 1" or "signal 9", for comparisons with readable failures.
  std::string Describe() const;
};

// One piece of output as it arrived: for time to first screen and bytes per key.
struct OutputChunk {
  Clock::time_point time;
  std::size_t end;  // offset in Output() just after this chunk
};

class PtySession {
 public:
  // Starts the program; the pty is its controlling terminal (so /dev/tty is the pty)
  // even when standard input or output are redirected. Throws std::runtime_error.
  explicit PtySession(SessionOptions options);
  // Kills (SIGKILL) and reaps a child still running.
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Types bytes on the terminal's keyboard.
  void SendKeys(std::string_view bytes);
  // For Stream::ThroughPipe standard input.
  void WriteStdin(std::string_view bytes);
  void CloseStdin();

  // Polls (never sleeps blind) until `holds` is true of the screen, pumping output, or
  // the timeout passes, or the program has ended without it holding. Returns whether it
  // held; on false, Dump() tells why.
  bool WaitFor(const std::function<bool(const VirtualTerminal&)>& holds,
               std::chrono::milliseconds timeout = kDefaultTimeout);
  // Waits for the program to end, then takes the rest of its output. Empty on timeout.
  std::optional<ExitStatus> WaitForExit(std::chrono::milliseconds timeout = kDefaultTimeout);
  // Polls until the program sleeps in a blocking call (state S in /proc), which after a
  // screen has shown means it waits for its key: input sent earlier might still be
  // thrown away as typed ahead. False if it ended or the timeout passed.
  bool WaitUntilBlocked(std::chrono::milliseconds timeout = kDefaultTimeout);
  // Polls until the program sleeps waiting for the terminal to take output: in `write`, or
  // in a poll on one descriptor (its key wait polls two). Meant for a session that stopped
  // reading. False if it ended or the timeout passed.
  bool WaitUntilBlockedWriting(std::chrono::milliseconds timeout = kDefaultTimeout);
  // A terminal that stopped reading (a stalled link): while stopped, no wait or resize
  // takes the program's output, so that its writes fill the pseudo-terminal and block.
  void StopReading() { reading_ = false; }
  void ResumeReading() { reading_ = true; }
  // User plus system CPU time the program has used so far, from /proc.
  std::chrono::milliseconds CpuTime() const;
  // Takes what output is there now, without waiting.
  void Pump();
  bool Running();

  void SendSignal(int signal);
  // Changes the window size (the program gets SIGWINCH) and the emulator's size.
  void Resize(int rows, int columns);

  const VirtualTerminal& Screen() const { return terminal_; }
  // Every byte the program wrote to the terminal, and when each piece arrived.
  const std::string& Output() const { return output_; }
  const std::vector<OutputChunk>& OutputChunks() const { return chunks_; }
  Clock::time_point StartTime() const { return start_; }
  // What the program wrote to a Stream::ThroughPipe standard output.
  const std::string& StdoutPipeData() const { return stdoutData_; }

  // Terminal modes as the program found them, now, and as it left them (set once the
  // program has ended).
  const termios& ModesAtStart() const { return modesAtStart_; }
  termios CurrentModes() const;
  const std::optional<termios>& ModesAtExit() const { return modesAtExit_; }
  // The file status flags (O_NONBLOCK...) of the terminal's file description, which the
  // program shares with the shell, as the program left them.
  const std::optional<int>& FlagsAtExit() const { return flagsAtExit_; }

  // After the end: bytes typed that the program left unread, which the shell would get.
  std::string UnreadInput();
  // Bytes typed that the program has not read yet (the terminal's input queue).
  std::size_t QueuedInput() const;

  pid_t Pid() const { return pid_; }
  // The screen, the program's state and the tail of its output: for failure messages.
  std::string Dump() const;

 private:
  bool Reap(bool block);
  void ReadAvailable();
  void WaitForOutput(std::chrono::milliseconds timeout);

  SessionOptions options_;
  VirtualTerminal terminal_;
  int master_ = -1;
  int slave_ = -1;  // kept open so that modes can be read after the end
  int stdinPipe_ = -1;
  int stdoutPipe_ = -1;
  pid_t pid_ = -1;
  std::optional<ExitStatus> status_;
  Clock::time_point start_;
  std::string output_;
  std::vector<OutputChunk> chunks_;
  std::string stdoutData_;
  bool reading_ = true;
  termios modesAtStart_{};
  std::optional<termios> modesAtExit_;
  std::optional<int> flagsAtExit_;
};

// Terminal modes in the form `stty -g` prints, for comparisons with readable failures.
std::string DescribeModes(const termios& modes);

}  // namespace dezaridu::e2e
