// Where keys come from. The field editor and the fatal report read keys only through this.
#pragma once

#include <string>

namespace dezaridu {

class KeySource {
 public:
  virtual ~KeySource() = default;
  // Waits (blocking in the operating system, never spinning) for one key and returns it
  // as the PC keyboard gives it: one character (1-255; Enter 13, Esc 27, Backspace 8), or
  // NUL followed by the key's scan code. The screen is brought up to date before waiting.
  // Throws InputExhausted when redirected input has run out and TerminationRaised when
  // SIGTERM or SIGHUP arrived.
  virtual std::string PollKey() = 0;
};

}  // namespace dezaridu
