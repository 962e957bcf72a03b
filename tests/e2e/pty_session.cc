// The child is started with openpty + fork rather than forkpty so that the modes the
// program finds can be read before it runs, and so that redirections can be laid over
// standard input and output after the pty has become the controlling terminal.
#include "e2e/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace dezaridu::e2e {
namespace {

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

void SetCloseOnExec(int fd) { fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC); }

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Between fork and exec only async-signal-safe calls: write what failed and leave.
[[noreturn]] void ChildFail(const char* what) {
  const char* reason = strerror(errno);
  (void)!write(2, what, strlen(what));
  (void)!write(2, ": ", 2);
  (void)!write(2, reason, strlen(reason));
  (void)!write(2, "\r\n", 2);
  _exit(127);
}

std::string Printable(std::string_view bytes) {
  std::string out;
  char hex[8];
  for (unsigned char c : bytes) {
    if (c >= 32 && c < 127 && c != '\\') {
      out += static_cast<char>(c);
    } else {
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  return out;
}

}  // namespace

std::string ExitStatus::Describe() const {
  return exited ? "exit " + std::to_string(code) : "signal " + std::to_string(signal);
}

std::string DescribeModes(const termios& modes) {
  char field[16];
  std::snprintf(field, sizeof field, "%x:%x:%x:%x", modes.c_iflag, modes.c_oflag, modes.c_cflag,
                modes.c_lflag);
  std::string out = field;
  for (int i = 0; i < NCCS; ++i) {
    std::snprintf(field, sizeof field, ":%x", modes.c_cc[i]);
    out += field;
  }
  return out;
}

PtySession::PtySession(SessionOptions options)
    : options_(std::move(options)), terminal_(options_.rows, options_.columns, options_.encoding) {
  if (options_.argv.empty()) throw std::invalid_argument("PtySession: empty argv");
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options_.rows);
  size.ws_col = static_cast<unsigned short>(options_.columns);
  // No modes given: the kernel's defaults are those of a fresh login terminal (cooked,
  // echo, signals, CR/NL translation), which the program must hand back unchanged.
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) Fail("openpty");
  SetCloseOnExec(master_);
  SetCloseOnExec(slave_);
  if (options_.erase >= 0) {
    termios modes{};
    if (tcgetattr(slave_, &modes) != 0) Fail("tcgetattr");
    modes.c_cc[VERASE] = static_cast<cc_t>(options_.erase);
    if (tcsetattr(slave_, TCSANOW, &modes) != 0) Fail("tcsetattr");
  }
  if (tcgetattr(slave_, &modesAtStart_) != 0) Fail("tcgetattr");

  int childStdin = -1;
  int childStdout = -1;
  if (options_.standardInput.kind == Stream::Pipe) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) Fail("pipe2");
    childStdin = ends[0];
    stdinPipe_ = ends[1];
  }
  if (options_.standardOutput.kind == Stream::Pipe) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) Fail("pipe2");
    stdoutPipe_ = ends[0];
    childStdout = ends[1];
    SetNonBlocking(stdoutPipe_);
  }

  std::vector<std::string> environment = {"PATH=/usr/local/bin:/usr/bin:/bin",
                                          "TERM=" + options_.term, "LANG=" + options_.lang};
  environment.insert(environment.end(), options_.extraEnvironment.begin(),
                     options_.extraEnvironment.end());
  std::vector<char*> argv;
  for (std::string& arg : options_.argv) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const Stream& in = options_.standardInput;
  const Stream& out = options_.standardOutput;
  const char* directory = options_.workingDirectory.c_str();

  start_ = Clock::now();
  pid_ = fork();
  if (pid_ < 0) Fail("fork");
  if (pid_ == 0) {
    // The test runner may ignore or block signals; the program must find the defaults.
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &byDefault, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // New session, pty as controlling terminal, and on descriptors 0, 1 and 2.
    if (login_tty(slave_) != 0) ChildFail("login_tty");
    if (*directory != '\0' && chdir(directory) != 0) ChildFail("chdir");
    if (in.kind == Stream::File) {
      int fd = open(in.path.c_str(), O_RDONLY);
      if (fd < 0 || dup2(fd, 0) < 0) ChildFail("standard input");
    } else if (in.kind == Stream::Pipe && dup2(childStdin, 0) < 0) {
      ChildFail("standard input");
    } else if (in.kind == Stream::Closed) {
      close(0);
    }
    if (out.kind == Stream::File) {
      int fd = open(out.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || dup2(fd, 1) < 0) ChildFail("standard output");
    } else if (out.kind == Stream::Pipe && dup2(childStdout, 1) < 0) {
      ChildFail("standard output");
    } else if (out.kind == Stream::Closed) {
      close(1);
    }
    execve(argv[0], argv.data(), envp.data());
    ChildFail(argv[0]);
  }
  if (childStdin >= 0) close(childStdin);
  if (childStdout >= 0) close(childStdout);
  SetNonBlocking(master_);
}

PtySession::~PtySession() {
  if (pid_ > 0 && !status_) {
    kill(pid_, SIGKILL);
    Reap(true);
  }
  for (int fd : {master_, slave_, stdinPipe_, stdoutPipe_}) {
    if (fd >= 0) close(fd);
  }
}

void PtySession::SendKeys(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      Fail("write to terminal");
    } else {
      // The input queue is full: let the program's output drain while it catches up.
      ReadAvailable();
      pollfd writable{master_, POLLOUT, 0};
      poll(&writable, 1, 5);
    }
  }
}

void PtySession::WriteStdin(std::string_view bytes) {
  if (stdinPipe_ < 0) throw std::logic_error("standard input is not a pipe");
  // A program that has already ended must show as a failed test, not kill the runner.
  signal(SIGPIPE, SIG_IGN);
  while (!bytes.empty()) {
    ssize_t n = write(stdinPipe_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail("write to standard input");
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void PtySession::CloseStdin() {
  if (stdinPipe_ >= 0) close(stdinPipe_);
  stdinPipe_ = -1;
}

void PtySession::ReadAvailable() {
  if (!reading_) return;
  char buffer[4096];
  for (;;) {
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    output_.append(buffer, static_cast<std::size_t>(n));
    chunks_.push_back({Clock::now(), output_.size()});
    terminal_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
  }
  while (stdoutPipe_ >= 0) {
    ssize_t n = read(stdoutPipe_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    stdoutData_.append(buffer, static_cast<std::size_t>(n));
  }
}

void PtySession::WaitForOutput(std::chrono::milliseconds timeout) {
  if (!reading_) {
    poll(nullptr, 0, static_cast<int>(timeout.count()));
    return;
  }
  pollfd fds[2] = {{master_, POLLIN, 0}, {stdoutPipe_, POLLIN, 0}};
  poll(fds, stdoutPipe_ >= 0 ? 2 : 1, static_cast<int>(timeout.count()));
}

void PtySession::Pump() { ReadAvailable(); }

bool PtySession::Reap(bool block) {
  if (status_) return true;
  int raw = 0;
  pid_t got;
  do {
    got = waitpid(pid_, &raw, block ? 0 : WNOHANG);
  } while (got < 0 && errno == EINTR);
  if (got != pid_) return false;
  ExitStatus status;
  status.exited = WIFEXITED(raw);
  status.code = status.exited ? WEXITSTATUS(raw) : 0;
  status.signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
  status_ = status;
  termios modes;
  if (tcgetattr(slave_, &modes) == 0) modesAtExit_ = modes;
  // login_tty gave the child this very file description on 0, 1 and 2.
  if (const int flags = fcntl(slave_, F_GETFL); flags >= 0) flagsAtExit_ = flags;
  return true;
}

bool PtySession::Running() { return !Reap(false); }

// The child's end shows on no descriptor (the harness holds the pty's other side), so
// waits poll in short steps and look at the child between them.
constexpr std::chrono::milliseconds kPollStep{5};

bool PtySession::WaitFor(const std::function<bool(const VirtualTerminal&)>& holds,
                         std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    ReadAvailable();
    if (holds(terminal_)) return true;
    if (!Running()) {
      ReadAvailable();  // all it wrote is in the queue by now
      return holds(terminal_);
    }
    Clock::time_point now = Clock::now();
    if (now >= deadline) return false;
    WaitForOutput(
        std::min(kPollStep, std::chrono::ceil<std::chrono::milliseconds>(deadline - now)));
  }
}

std::optional<ExitStatus> PtySession::WaitForExit(std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    ReadAvailable();
    if (Reap(false)) {
      ReadAvailable();
      return status_;
    }
    Clock::time_point now = Clock::now();
    if (now >= deadline) return std::nullopt;
    WaitForOutput(
        std::min(kPollStep, std::chrono::ceil<std::chrono::milliseconds>(deadline - now)));
  }
}

namespace {

// The fields of /proc/<pid>/stat after the command name, which may hold blanks and
// parentheses itself: field 3 (state) is element 0.
std::vector<std::string> StatFields(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  std::vector<std::string> fields;
  std::size_t close = line.rfind(')');
  if (close == std::string::npos) return fields;
  std::istringstream rest(line.substr(close + 1));
  for (std::string field; rest >> field;) fields.push_back(field);
  return fields;
}

}  // namespace

bool PtySession::WaitUntilBlocked(std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    ReadAvailable();
    if (!Running()) return false;
    std::vector<std::string> fields = StatFields(pid_);
    if (!fields.empty() && fields[0] == "S") return true;
    Clock::time_point now = Clock::now();
    if (now >= deadline) return false;
    WaitForOutput(
        std::min(kPollStep, std::chrono::ceil<std::chrono::milliseconds>(deadline - now)));
  }
}

bool PtySession::WaitUntilBlockedWriting(std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    ReadAvailable();
    if (!Running()) return false;
    // The system call it sleeps in and its arguments: "number fd-or-fds count ...".
    std::ifstream in("/proc/" + std::to_string(pid_) + "/syscall");
    long number = -1;
    std::string first;
    std::string second;
    in >> number >> first >> second;
    std::vector<std::string> fields = StatFields(pid_);
    const bool sleeping = !fields.empty() && fields[0] == "S";
    const bool polling = number == SYS_ppoll
#ifdef SYS_poll
                         || number == SYS_poll
#endif
        ;
    if (sleeping && (number == SYS_write || (polling && second == "0x1"))) return true;
    Clock::time_point now = Clock::now();
    if (now >= deadline) return false;
    WaitForOutput(
        std::min(kPollStep, std::chrono::ceil<std::chrono::milliseconds>(deadline - now)));
  }
}

std::chrono::milliseconds PtySession::CpuTime() const {
  std::vector<std::string> fields = StatFields(pid_);
  if (fields.size() < 13) return std::chrono::milliseconds{0};
  // utime and stime, fields 14 and 15, in clock ticks.
  long long ticks = std::stoll(fields[11]) + std::stoll(fields[12]);
  return std::chrono::milliseconds{ticks * 1000 / sysconf(_SC_CLK_TCK)};
}

void PtySession::SendSignal(int signal) {
  if (!status_ && kill(pid_, signal) != 0) Fail("kill");
}

void PtySession::Resize(int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ReadAvailable();  // what was drawn for the old size lands on the old screen
  terminal_.Resize(rows, columns);
  if (ioctl(master_, TIOCSWINSZ, &size) != 0) Fail("TIOCSWINSZ");
}

termios PtySession::CurrentModes() const {
  termios modes{};
  tcgetattr(slave_, &modes);
  return modes;
}

std::size_t PtySession::QueuedInput() const {
  int queued = 0;
  if (ioctl(slave_, TIOCINQ, &queued) != 0) throw std::runtime_error("TIOCINQ failed");
  return static_cast<std::size_t>(queued);
}

std::string PtySession::UnreadInput() {
  if (!status_) throw std::logic_error("UnreadInput: the program is still running");
  // Canonical mode would hold back an incomplete line: read the queue raw, then put the
  // modes back as the program left them.
  termios left = CurrentModes();
  termios raw = left;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  tcsetattr(slave_, TCSANOW, &raw);
  std::string unread;
  char buffer[256];
  ssize_t n;
  while ((n = read(slave_, buffer, sizeof buffer)) > 0) {
    unread.append(buffer, static_cast<std::size_t>(n));
  }
  tcsetattr(slave_, TCSANOW, &left);
  return unread;
}

std::string PtySession::Dump() const {
  std::string out = "--- screen ---\n" + terminal_.Dump();
  out += "program: " + (status_ ? status_->Describe() : std::string("running")) + "\n";
  constexpr std::size_t kTail = 300;
  std::size_t from = output_.size() > kTail ? output_.size() - kTail : 0;
  out += "output: " + std::to_string(output_.size()) +
         " bytes, last: " + Printable(std::string_view(output_).substr(from)) + "\n";
  if (!stdoutData_.empty()) out += "stdout pipe: " + Printable(stdoutData_) + "\n";
  return out;
}

}  // namespace dezaridu::e2e
