// System calls that a signal interrupts (std::errc::interrupted). SIGTERM and SIGHUP
// interrupt a call that waits, so the run can end while it is stuck opening or reading a
// file; a save that is making progress is let finish, so a half-made save never stands.
#pragma once

#include <system_error>

#include "support/termination.h"

namespace dezaridu {

enum class OnInterrupt {
  // Loading: an interruption by SIGTERM or SIGHUP ends the run (TerminationRaised).
  EndRunWhenAsked,
  // Saving: the call is always made again, whatever arrived.
  Retry,
};

// Makes `call` (returning a std::error_code) until it is not interrupted.
template <typename Call>
std::error_code RetryInterrupted(OnInterrupt mode, Call call) {
  for (;;) {
    const std::error_code error = call();
    if (error != std::errc::interrupted) return error;
    if (mode == OnInterrupt::EndRunWhenAsked && TerminationRequested()) throw TerminationRaised{};
  }
}

}  // namespace dezaridu
