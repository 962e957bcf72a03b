// The key loop's reading side: bytes from an input that can be watched for a while, keys
// out. Whether a lone ESC is Esc is decided only by watching the input stay silent after
// it, never by how long ago the bytes were read, so a program held up between reading and
// decoding still joins an ESC to the rest of its sequence.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "console/key_decoder.h"
#include "support/termination.h"

namespace dezaridu {

// What a wait on the input saw.
enum class InputEvent {
  Bytes,    // bytes came and were appended
  Silence,  // the time ran out with no byte
  Ended,    // no more bytes will ever come
  Woken,    // something else needed the loop (a signal); no byte came, no silence was seen
};

// Where the bytes come from; the terminal's poll() and read(), or a test's script.
class KeyInput {
 public:
  virtual ~KeyInput() = default;
  // Waits until bytes can be read (appending them to `bytes`), `timeoutMilliseconds` pass
  // without one (-1: no limit), the input ends, or the wait is woken.
  virtual InputEvent Wait(int timeoutMilliseconds, std::string& bytes) = 0;
};

class KeyReader {
 public:
  // `sequences`: the input is a terminal that sends escape sequences; otherwise every byte
  // is a key and NUL takes the byte after it along (redirected input).
  // `profile`: what the terminal's sequences and typed characters mean.
  // Room for what reads bring is taken up front, so that waiting for a key needs no memory.
  KeyReader(KeyInput& input, bool sequences, KeyProfile profile = {})
      : input_(input), sequences_(sequences), profile_(std::move(profile)) {
    pending_.reserve(1024);
  }

  // The next decoded key (its `key` may be empty: a key that does nothing), waiting for
  // it. nullopt once the input has ended and every byte before the end was decoded.
  std::optional<DecodedKey> Next();

  // Forgets the bytes read but not yet decoded.
  void Discard();

  // From now on the terminal's sequences and typed characters mean what `profile` says.
  void UseProfile(KeyProfile profile) { profile_ = std::move(profile); }

 private:
  KeyInput& input_;
  bool sequences_;
  KeyProfile profile_;
  std::string pending_;
  bool silence_ = false;  // the input was silent for the Esc wait after the last pending byte
  bool ended_ = false;
};

// The key a terminal's read gives, the same on every host: for the editor (`anyKey` false)
// a key that does nothing is passed over, a refused character is handed to `refused` (which
// beeps) and passed over, and the end of the input throws InputExhausted; for the fatal
// report's wait (`anyKey`) every key counts and the end of the input gives nullopt. A
// terminal's answer goes to `answer`. A request to end the run throws TerminationRaised
// before each wait.
template <typename Answer, typename Refused>
std::optional<std::string> TakeKey(KeyReader& reader, bool anyKey, Answer&& answer,
                                   Refused&& refused) {
  for (;;) {
    if (TerminationRequested()) throw TerminationRaised{};
    std::optional<DecodedKey> decoded = reader.Next();
    if (!decoded) {
      if (anyKey) return std::nullopt;
      throw InputExhausted{};
    }
    if (decoded->answer != TerminalAnswer::None) {
      answer(decoded->answer);
      continue;
    }
    if (decoded->refused && !anyKey) {
      refused();
      continue;
    }
    if (anyKey || !decoded->key.empty()) return std::move(decoded->key);
  }
}

}  // namespace dezaridu
