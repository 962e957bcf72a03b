// System calls that a signal interrupts (EINTR). SIGTERM and SIGHUP interrupt a call that
// waits, so the run can end while it is stuck opening or reading a file; a save that is
// making progress is let finish, so a half-made save never stands.
#pragma once

#include <cerrno>

#include "support/termination.h"

namespace dezaridu {

enum class OnInterrupt {
  // Loading: an interruption by SIGTERM or SIGHUP ends the run (TerminationRaised).
  EndRunWhenAsked,
  // Saving: the call is always made again, whatever arrived.
  Retry,
};

// Makes `call` (returning -1 with errno set on failure) until it is not interrupted.
template <typename Call>
auto RetryInterrupted(OnInterrupt mode, Call call) {
  for (;;) {
    auto result = call();
    if (result != -1 || errno != EINTR) return result;
    if (mode == OnInterrupt::EndRunWhenAsked && TerminationRequested()) throw TerminationRaised{};
  }
}

}  // namespace dezaridu
