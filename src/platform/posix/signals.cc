// Signal handlers with a self-pipe.
#include "platform/posix/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

#include "platform/posix/hand_back.h"
#include "support/termination.h"

namespace dezaridu {
namespace {

int wakePipe[2] = {-1, -1};

void OnSignal(int signal) {
  const int savedErrno = errno;
  if (signal == SIGWINCH) {
    NoteResizeRequest();
  } else {
    NoteTerminationRequest();
  }
  if (wakePipe[1] >= 0) {
    const char byte = 0;
    [[maybe_unused]] ssize_t n = write(wakePipe[1], &byte, 1);
  }
  errno = savedErrno;
}

// A signal that would end the process: the terminal is handed back, then the process ends
// by the same signal, so that the parent learns the true cause.
void OnFatalSignal(int signal) {
  RunArmedHandBack(HandBackPlace::BelowForm);
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(signal, &byDefault, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
}

// The signals whose default action ends the process and that a program may catch;
// SIGINT, SIGQUIT, SIGPIPE, SIGTERM and SIGHUP have handling of their own.
constexpr int kFatalSignals[] = {
    SIGUSR1,   SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGSEGV,
    SIGBUS,    SIGFPE,  SIGILL,  SIGABRT,   SIGTRAP, SIGSYS,  SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

// Room for the handler when the fault is the stack running out.
alignas(16) char alternateStack[64 * 1024];

}  // namespace

void RepairStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free descriptor is the one just found closed.
    const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) close(opened);
  }
}

void InstallSignalHandlers() {
  if (wakePipe[0] < 0 && pipe(wakePipe) == 0) {
    for (int fd : wakePipe) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (int signal : {SIGINT, SIGQUIT, SIGTSTP, SIGPIPE}) sigaction(signal, &ignore, nullptr);

  // SIGTERM and SIGHUP interrupt a blocking call (no SA_RESTART), so that a run blocked
  // writing to a terminal that stopped reading still ends; a resize interrupts nothing.
  struct sigaction wake {};
  wake.sa_handler = OnSignal;
  sigemptyset(&wake.sa_mask);
  for (int signal : {SIGTERM, SIGHUP}) sigaction(signal, &wake, nullptr);
  wake.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &wake, nullptr);

  stack_t stack{};
  if (sigaltstack(nullptr, &stack) == 0 && (stack.ss_flags & SS_DISABLE)) {
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    stack.ss_flags = 0;
    sigaltstack(&stack, nullptr);
  }
  struct sigaction fatal {};
  fatal.sa_handler = OnFatalSignal;
  sigfillset(&fatal.sa_mask);
  fatal.sa_flags = SA_ONSTACK;
  // Only the default action is replaced: a signal ignored by whoever started us stays
  // ignored, and a handler already there (a sanitizer's) keeps its report. Each handler
  // goes in by one call that also tells what was there, which is put back where it was not
  // the default; meanwhile every signal waits, so that none meets the wrong handler.
  sigset_t every;
  sigset_t previous;
  sigfillset(&every);
  sigprocmask(SIG_BLOCK, &every, &previous);
  const auto catchIfDefault = [&fatal](int signal) {
    struct sigaction found {};
    if (sigaction(signal, &fatal, &found) == 0 &&
        ((found.sa_flags & SA_SIGINFO) || found.sa_handler != SIG_DFL)) {
      sigaction(signal, &found, nullptr);
    }
  };
  for (int signal : kFatalSignals) catchIfDefault(signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) catchIfDefault(signal);
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

int SignalWakeFd() { return wakePipe[0]; }

void DrainSignalWakeFd() {
  if (wakePipe[0] >= 0) {
    char buffer[64];
    while (read(wakePipe[0], buffer, sizeof buffer) > 0) {
    }
  }
}

}  // namespace dezaridu
