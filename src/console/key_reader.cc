// Reading keys: decode what is there, and watch the input only as long as an escape
// sequence may still be completed.
#include "console/key_reader.h"

namespace dezaridu {

std::optional<DecodedKey> KeyReader::Next() {
  for (;;) {
    if (!pending_.empty()) {
      const std::optional<DecodedKey> decoded =
          sequences_ ? DecodeKey(pending_, silence_, profile_) : DecodeRedirectedKey(pending_);
      if (decoded) {
        pending_.erase(0, decoded->consumed);
        return decoded;
      }
    }
    if (ended_) {
      pending_.clear();  // a NUL of redirected input without its byte
      return std::nullopt;
    }
    // An unfinished sequence is given the Esc wait, counted from now: bytes that came
    // while the program was busy elsewhere are already waiting and end the wait at once.
    const int timeout = sequences_ && !pending_.empty() ? kEscapeWaitMilliseconds : -1;
    switch (input_.Wait(timeout, pending_)) {
      case InputEvent::Bytes:
        silence_ = false;
        break;
      case InputEvent::Silence:
        silence_ = true;
        break;
      case InputEvent::Ended:
        // Nothing can complete a sequence any more: what is there is decoded as it is.
        ended_ = true;
        silence_ = true;
        break;
      case InputEvent::Woken:
        break;
    }
  }
}

void KeyReader::Discard() {
  pending_.clear();
  silence_ = false;
}

}  // namespace dezaridu
