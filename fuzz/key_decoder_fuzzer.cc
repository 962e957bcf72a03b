// Feeds arbitrary bytes to the key decoder the way a terminal delivers them: in reads of a
// few bytes at a time, with pauses of chosen lengths in between.
//
// Input: a byte that chooses the terminal (its sequences, its Delete, its character set),
// then a run of arrivals, each a header byte and up to 15 bytes. The header's low four
// bits are the arrival's length, its high four bits choose the pause that follows it.
// Checks: every decoding takes at least one byte and never more than there are, every key
// is empty, one character or NUL and a scan code, a long pause decodes everything that is
// left, and as long as no pause reaches the Esc wait, how the bytes were split into reads
// changes nothing.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_decoder.h"

namespace dezaridu {
namespace {

constexpr int kPauses[16] = {0,  1,  5,  10,  20,  30,   40,    49,
                             50, 51, 75, 100, 500, 1000, 60000, INT_MAX};
constexpr int kLongPause = 60000;

void Check(bool holds) {
  if (!holds) __builtin_trap();
}

// The terminals the decoder is tried as: xterm's forms alone in each character set, the
// BBS and SCO tables, and an entry whose sequences begin one another and hold single bytes.
const KeyProfile& Profile(std::uint8_t choice) {
  static const std::vector<KeyProfile> profiles = [] {
    const CapabilityLookup entry = [](const char* name) -> std::optional<std::string> {
      const std::string_view n = name;
      if (n == "kf1") return std::string("\x1b[1");
      if (n == "kf2") return std::string("\x1b[1X");
      if (n == "khome") return std::string("\x17");
      if (n == "kcuu1")
        return std::string(
            "\x1b"
            "A");
      if (n == "kbs") return std::string("\b");
      return std::nullopt;
    };
    return std::vector<KeyProfile>{
        BuildKeyProfile("xterm", {}, 0x7F, Charset::Cp437),
        BuildKeyProfile("xterm", {}, 0x7F, Charset::Utf8),
        BuildKeyProfile("xterm", {}, 0x7F, Charset::Ascii),
        BuildKeyProfile("syncterm", {}, 0x7F, Charset::Cp437),
        BuildKeyProfile("putty-sco", {}, '\b', Charset::Utf8),
        BuildKeyProfile("made-up", entry, 0x7F, Charset::Utf8),
    };
  }();
  return profiles[choice % profiles.size()];
}

// A key as the editor expects one: nothing, one character other than NUL, or NUL and a
// scan code.
bool IsKeyShape(const std::string& key) {
  if (key.empty()) return true;
  if (key.size() == 1) return key[0] != '\0';
  return key.size() == 2 && key[0] == '\0' && key[1] != '\0';
}

// Decodes keys from the front of `pending`, after `idle` milliseconds of silence,
// until the decoder waits for more; appends them to `keys`.
void DecodeWaiting(std::string& pending, int idle, const KeyProfile& profile,
                   std::vector<DecodedKey>& keys) {
  while (!pending.empty()) {
    const std::optional<DecodedKey> decoded =
        DecodeKey(pending, idle >= kEscapeWaitMilliseconds, profile);
    if (!decoded) {
      // After the Esc wait nothing more can complete a sequence: waiting again is a hang.
      Check(idle < kEscapeWaitMilliseconds);
      return;
    }
    Check(decoded->consumed >= 1 && decoded->consumed <= pending.size());
    Check(IsKeyShape(decoded->key));
    Check(!decoded->refused || decoded->key.empty());
    keys.push_back(*decoded);
    pending.erase(0, decoded->consumed);
  }
}

// Redirected input: every byte is a key, NUL takes the byte after it along.
void CheckRedirected(std::string_view input) {
  while (!input.empty()) {
    const std::optional<DecodedKey> decoded = DecodeRedirectedKey(input);
    if (!decoded) {
      Check(input == std::string_view("\0", 1));  // only a NUL still waiting for its byte
      return;
    }
    Check(decoded->consumed >= 1 && decoded->consumed <= input.size());
    Check(decoded->key == input.substr(0, decoded->consumed));
    Check(decoded->key.size() == (decoded->key[0] == '\0' ? 2 : 1));
    input.remove_prefix(decoded->consumed);
  }
  Check(!DecodeRedirectedKey(input));
}

}  // namespace
}  // namespace dezaridu

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dezaridu;
  if (size == 0) return 0;
  const KeyProfile& profile = Profile(data[0]);
  ++data;
  --size;
  std::string pending;
  std::string all;
  std::vector<DecodedKey> keys;
  bool pausedPastWait = false;
  for (std::size_t at = 0; at < size;) {
    const std::uint8_t header = data[at++];
    const std::size_t length = std::min<std::size_t>(header & 0x0F, size - at);
    const std::string_view arrival(reinterpret_cast<const char*>(data + at), length);
    at += length;
    pending += arrival;
    all += arrival;
    DecodeWaiting(pending, 0, profile, keys);  // as the bytes come in
    const int pause = kPauses[header >> 4];
    DecodeWaiting(pending, pause, profile, keys);  // as the pause runs out
    if (pause >= kEscapeWaitMilliseconds) pausedPastWait = true;
  }
  DecodeWaiting(pending, kLongPause, profile, keys);
  Check(pending.empty());
  Check(!DecodeKey(pending, true, profile));

  if (!pausedPastWait) {
    std::vector<DecodedKey> atOnce;
    DecodeWaiting(all, 0, profile, atOnce);
    DecodeWaiting(all, kLongPause, profile, atOnce);
    Check(atOnce == keys);
  }
  CheckRedirected(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
