// Only async-signal-safe calls below: write, poll, fcntl, tcsetattr, clock_gettime.
#include "platform/posix/hand_back.h"

#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace dezaridu {
namespace {

std::atomic<HandBackPlan*> armedPlan{nullptr};

long long NowMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

WriteResult WriteNonBlocking(int fd, std::string_view bytes, bool (*patient)()) {
  long long deadline = -1;
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return WriteResult::Failed;
    // The terminal takes nothing more for now. While the run goes on it may take its time
    // (a slow link); once the run is to end, a terminal that stopped reading cannot hold it.
    int wait = 100;
    if (patient == nullptr || !patient()) {
      const long long now = NowMilliseconds();
      if (deadline < 0) deadline = now + kStalledTerminalMilliseconds;
      if (now >= deadline) return WriteResult::GivenUp;
      wait = static_cast<int>(deadline - now);
    }
    // A signal without SA_RESTART cuts the wait short; the timeout covers one that came
    // just before it began.
    pollfd out{fd, POLLOUT, 0};
    poll(&out, 1, wait);
  }
  return WriteResult::Written;
}

}  // namespace

WriteResult WriteToTerminal(int fd, bool ownDescription, std::string_view bytes,
                            bool (*patient)()) {
  if (ownDescription) return WriteNonBlocking(fd, bytes, patient);
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0 && !(flags & O_NONBLOCK)) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  const WriteResult result = WriteNonBlocking(fd, bytes, patient);
  if (flags >= 0 && !(flags & O_NONBLOCK)) fcntl(fd, F_SETFL, flags);
  return result;
}

void HandBackPlan::SetModes(int fd, const termios& modes) {
  modesFd_ = -1;
  modes_ = modes;
  modesFd_ = fd;
}

void HandBackPlan::SetScreen(int fd, bool ownDescription) {
  screenFd_ = -1;
  ownDescription_ = ownDescription;
  screenFd_ = fd;
}

bool HandBackPlan::SetBytes(std::string_view bytes) {
  if (bytes.size() > kCapacity) return false;
  // Filled while not in use, then switched to in one store.
  const sig_atomic_t next = active_ ^ 1;
  Bytes& slot = slots_[next];
  std::memcpy(slot.text, bytes.data(), bytes.size());
  slot.size = bytes.size();
  std::atomic_signal_fence(std::memory_order_seq_cst);
  active_ = next;
  return true;
}

bool HandBackPlan::SetBelowForm(std::string_view bytes) {
  if (bytes.size() > sizeof belowForm_) return false;
  belowFormSize_ = 0;
  std::memcpy(belowForm_, bytes.data(), bytes.size());
  std::atomic_signal_fence(std::memory_order_seq_cst);
  belowFormSize_ = bytes.size();
  return true;
}

void HandBackPlan::Run(HandBackPlace place) {
  if (state_ == kDone) return;
  state_ = kRunning;
  if (screenFd_ >= 0) {
    const Bytes& slot = slots_[active_];
    std::string_view end;
    if (place == HandBackPlace::BelowForm) {
      end = {belowForm_, belowFormSize_};
    } else if (lineEndNeeded_) {
      end = "\r\n";
    }
    // Written in the modes they were made for: raw output, no line end translated.
    if (WriteToTerminal(screenFd_, ownDescription_, {slot.text, slot.size}, nullptr) ==
            WriteResult::Written &&
        !end.empty()) {
      WriteToTerminal(screenFd_, ownDescription_, end, nullptr);
    }
  }
  if (modesFd_ >= 0) tcsetattr(modesFd_, TCSANOW, &modes_);
  // Done only now: a failure before this point leaves the plan to run again.
  state_ = kDone;
}

void ArmHandBack(HandBackPlan* plan) { armedPlan.store(plan); }

void DisarmHandBack(const HandBackPlan* plan) {
  HandBackPlan* expected = const_cast<HandBackPlan*>(plan);
  armedPlan.compare_exchange_strong(expected, nullptr);
}

void RunArmedHandBack(HandBackPlace place) {
  if (HandBackPlan* plan = armedPlan.load()) plan->Run(place);
}

}  // namespace dezaridu
