// Signal handlers with a self-pipe.
#include "support/termination.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

namespace dezaridu {
namespace {

int wakePipe[2] = {-1, -1};
volatile sig_atomic_t terminationSignal = 0;
volatile sig_atomic_t resizeSignal = 0;
bool terminationSeen = false;
bool resizeSeen = false;

void OnSignal(int signal) {
  const int savedErrno = errno;
  if (signal == SIGWINCH) {
    resizeSignal = 1;
  } else {
    terminationSignal = 1;
  }
  if (wakePipe[1] >= 0) {
    const char byte = 0;
    [[maybe_unused]] ssize_t n = write(wakePipe[1], &byte, 1);
  }
  errno = savedErrno;
}

void Collect() {
  if (terminationSignal) terminationSeen = true;
  if (resizeSignal) {
    resizeSignal = 0;
    resizeSeen = true;
  }
}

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

  struct sigaction wake {};
  wake.sa_handler = OnSignal;
  sigemptyset(&wake.sa_mask);
  wake.sa_flags = SA_RESTART;
  for (int signal : {SIGTERM, SIGHUP, SIGWINCH}) sigaction(signal, &wake, nullptr);
}

int SignalWakeFd() { return wakePipe[0]; }

void DrainSignalWakeFd() {
  if (wakePipe[0] >= 0) {
    char buffer[64];
    while (read(wakePipe[0], buffer, sizeof buffer) > 0) {
    }
  }
  Collect();
}

bool TerminationRequested() {
  Collect();
  return terminationSeen;
}

bool TakeResizeRequest() {
  Collect();
  const bool seen = resizeSeen;
  resizeSeen = false;
  return seen;
}

}  // namespace dezaridu
