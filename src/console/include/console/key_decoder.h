// Turns the bytes a terminal sends into the keys of a PC keyboard: one character, or NUL
// and the key's scan code. Pure: bytes, and whether the terminal then fell silent, in; keys out.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/terminal_keys.h"

namespace dezaridu {

// How long the input must stay silent after a lone ESC before it counts as Esc.
constexpr int kEscapeWaitMilliseconds = 50;

// A terminal's answer to a question the program asked. Never a key.
enum class TerminalAnswer {
  None,              // a key
  KeyboardFlags,     // `CSI ? flags u`: the terminal speaks the kitty keyboard protocol
  DeviceAttributes,  // `CSI ? ... c`: every terminal's answer to `CSI c`
};

struct DecodedKey {
  DecodedKey(std::size_t taken, std::string text, TerminalAnswer what = TerminalAnswer::None)
      : consumed(taken), key(std::move(text)), answer(what) {}
  std::size_t consumed;   // bytes taken from the front
  std::string key;        // one character, NUL + scan code, or empty: a key that does nothing
  TerminalAnswer answer;  // for an answer the key is empty
  bool refused = false;   // a typed character code page 437 does not have: beeps
  friend bool operator==(const DecodedKey&, const DecodedKey&) = default;
};

// The first key of `pending` (bytes from a terminal). `silenceAfter`: the input was watched
// and no further byte came for kEscapeWaitMilliseconds after the last of them. nullopt
// while more bytes may still complete an escape sequence (and for empty input). An unknown
// or broken sequence, and a control string (DCS, OSC, APC, PM, SOS) read to its end, is
// swallowed whole as an empty key. `profile`: the terminal's own sequences, its Delete, and
// the encoding of its typed characters.
std::optional<DecodedKey> DecodeKey(std::string_view pending, bool silenceAfter,
                                    const KeyProfile& profile);
// The same for an xterm-style terminal that sends bytes 128-255 as they are.
std::optional<DecodedKey> DecodeKey(std::string_view pending, bool silenceAfter);

// The first key of redirected input, where every byte is a key and NUL with the byte after
// it is one extended key. nullopt for empty input or a NUL still waiting for its byte.
std::optional<DecodedKey> DecodeRedirectedKey(std::string_view pending);

}  // namespace dezaridu
