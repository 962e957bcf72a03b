// Escape sequences of xterm-style terminals, rxvt, the Linux console, tmux, GNU screen and
// PuTTY, decoded through tables. A sequence is first measured (so that one the tables do not
// know is swallowed whole, never taken for Esc), then looked up.
#include "console/key_decoder.h"

#include <cstdint>
#include <vector>

#include "console/glyphs.h"
#include "console/pc_keys.h"

namespace dezaridu {
namespace {

constexpr char kEsc = '\x1b';

// The scan codes of a key alone and with Shift, Ctrl or Alt. 0 where the PC gives the key
// no code of its own (Shift with a cursor key), so that it is dropped rather than read as
// the plain key.
struct ScanCodes {
  std::uint8_t plain, shift, ctrl, alt;
};

constexpr ScanCodes kUp{pc::kUp, 0, pc::kCtrlUp, pc::kAltUp};
constexpr ScanCodes kDown{pc::kDown, 0, pc::kCtrlDown, pc::kAltDown};
constexpr ScanCodes kRight{pc::kRight, 0, pc::kCtrlRight, pc::kAltRight};
constexpr ScanCodes kLeft{pc::kLeft, 0, pc::kCtrlLeft, pc::kAltLeft};
constexpr ScanCodes kHome{pc::kHome, 0, pc::kCtrlHome, pc::kAltHome};
constexpr ScanCodes kEnd{pc::kEnd, 0, pc::kCtrlEnd, pc::kAltEnd};
constexpr ScanCodes kPageUp{pc::kPgUp, 0, pc::kCtrlPgUp, pc::kAltPgUp};
constexpr ScanCodes kPageDown{pc::kPgDn, 0, pc::kCtrlPgDn, pc::kAltPgDn};
constexpr ScanCodes kInsert{pc::kIns, 0, pc::kCtrlIns, pc::kAltIns};
constexpr ScanCodes kDelete{pc::kDel, 0, pc::kCtrlDel, pc::kAltDel};
constexpr ScanCodes kBackTab{pc::kShiftTab, 0, 0, 0};
constexpr ScanCodes F(int n) {
  return {static_cast<std::uint8_t>(pc::F(n)), static_cast<std::uint8_t>(pc::ShiftF(n)),
          static_cast<std::uint8_t>(pc::CtrlF(n)), static_cast<std::uint8_t>(pc::AltF(n))};
}
constexpr ScanCodes kF11 = F(11);
constexpr ScanCodes kF12 = F(12);

// Keys named by the final byte of `CSI [1;m] X` and `SS3 [m] X`.
struct ByFinal {
  char final;
  ScanCodes key;
};
constexpr ByFinal kByFinal[] = {
    {'A', kUp},  {'B', kDown}, {'C', kRight}, {'D', kLeft}, {'H', kHome},    {'F', kEnd},
    {'P', F(1)}, {'Q', F(2)},  {'R', F(3)},   {'S', F(4)},  {'Z', kBackTab},
};

// rxvt's arrows with a lower-case final: Shift after CSI, Ctrl after SS3.
constexpr ByFinal kByLowerFinal[] = {{'a', kUp}, {'b', kDown}, {'c', kRight}, {'d', kLeft}};

// Keys named by the number of `CSI n ~` (and rxvt's `CSI n ^`, `$`, `@`).
struct ByNumber {
  int number;
  ScanCodes key;
};
constexpr ByNumber kByNumber[] = {
    {1, kHome}, {2, kInsert}, {3, kDelete}, {4, kEnd},   {5, kPageUp}, {6, kPageDown}, {7, kHome},
    {8, kEnd},  {11, F(1)},   {12, F(2)},   {13, F(3)},  {14, F(4)},   {15, F(5)},     {17, F(6)},
    {18, F(7)}, {19, F(8)},   {20, F(9)},   {21, F(10)}, {23, kF11},   {24, kF12},
};

// The Linux console's F1-F5: `ESC [ [ A` to `ESC [ [ E`.
constexpr ByFinal kLinuxConsole[] = {
    {'A', F(1)}, {'B', F(2)}, {'C', F(3)}, {'D', F(4)}, {'E', F(5)},
};

// The keypad in application mode sends SS3 and a letter for the character it types.
constexpr std::string_view kKeypadFinals = "jklmnopqrstuvwxyMX";
constexpr std::string_view kKeypadCharacters = "*+,-./0123456789\r=";

// The kitty keyboard protocol's keypad keys (`CSI n u`): 57399-57408 the digits, then the
// full stop, the operators, Enter and the equals sign.
constexpr int kKeypadFirst = 57399;
constexpr std::string_view kKeypadTyped = "0123456789./*-+\r=";
// Its keypad's cursor and editing keys, from 57417 on (num lock off).
constexpr int kKeypadMovingFirst = 57417;
constexpr ScanCodes kKeypadMoving[] = {kLeft,     kRight, kUp,  kDown,   kPageUp,
                                       kPageDown, kHome,  kEnd, kInsert, kDelete};
constexpr int kCapsLock = 64;
constexpr int kNumLock = 128;

std::string Extended(int scanCode) {
  if (scanCode == 0) return {};
  return std::string{'\0', static_cast<char>(scanCode)};
}

// The xterm modifier parameter is 1 + bits (Shift 1, Alt 2, Ctrl 4); only single
// modifiers have a PC code.
int CodeWithModifier(const ScanCodes& key, int modifier) {
  switch (modifier) {
    case 1:
      return key.plain;
    case 2:
      return key.shift;
    case 3:
      return key.alt;
    case 5:
      return key.ctrl;
    default:
      return 0;
  }
}

bool InRange(char c, int low, int high) {
  const auto u = static_cast<unsigned char>(c);
  return u >= low && u <= high;
}

enum class Extent { Complete, Incomplete, Broken };
struct Measured {
  Extent extent;
  std::size_t length;  // Complete: the whole sequence; Broken: the bytes before the fault
};

// Where the sequence at the front of `s` (starting ESC [ or ESC O) ends.
Measured Measure(std::string_view s) {
  const bool csi = s[1] == '[';
  std::size_t i = 2;
  if (csi && s.size() > 2 && s[2] == '[') {  // the Linux console's F-keys
    if (s.size() == 3) return {Extent::Incomplete, 3};
    return InRange(s[3], 0x40, 0x7E) ? Measured{Extent::Complete, 4} : Measured{Extent::Broken, 3};
  }
  while (i < s.size() && InRange(s[i], 0x30, 0x3F)) ++i;
  if (csi) {
    // rxvt ends its Shift forms with `$`, which is otherwise an intermediate byte.
    if (i < s.size() && s[i] == '$') return {Extent::Complete, i + 1};
    while (i < s.size() && InRange(s[i], 0x20, 0x2F)) ++i;
  }
  if (i == s.size()) return {Extent::Incomplete, i};
  if (InRange(s[i], 0x40, 0x7E)) return {Extent::Complete, i + 1};
  return {Extent::Broken, i};
}

// The numbers of a parameter string of digits and ';'; nullopt for anything else (private
// markers, sub-parameters, over-long numbers), which no key of ours uses.
std::optional<std::vector<int>> Parameters(std::string_view text) {
  std::vector<int> numbers;
  if (text.empty()) return numbers;
  int value = 0;
  int digits = 0;
  for (char c : text) {
    if (c == ';') {
      numbers.push_back(digits ? value : 1);
      value = digits = 0;
    } else if (c >= '0' && c <= '9' && digits < 4) {
      value = value * 10 + (c - '0');
      ++digits;
    } else {
      return std::nullopt;
    }
  }
  numbers.push_back(digits ? value : 1);
  return numbers;
}

template <std::size_t N>
const ScanCodes* Find(const ByFinal (&table)[N], char final) {
  for (const ByFinal& entry : table) {
    if (entry.final == final) return &entry.key;
  }
  return nullptr;
}

const ScanCodes* FindNumber(int number) {
  for (const ByNumber& entry : kByNumber) {
    if (entry.number == number) return &entry.key;
  }
  return nullptr;
}

std::string KittyKey(std::string_view body);

// The key of a complete sequence `s` (ESC [ ... or ESC O ...); empty when it has none.
std::string Interpret(std::string_view s) {
  const bool csi = s[1] == '[';
  const char final = s.back();
  if (csi && s[2] == '[') {
    const ScanCodes* key = Find(kLinuxConsole, final);
    return key ? Extended(key->plain) : std::string{};
  }
  const std::string_view body = s.substr(2, s.size() - 3);
  if (csi && final == 'u') return KittyKey(body);
  const auto params = Parameters(body);
  if (!params) return {};
  const std::vector<int>& p = *params;

  if (const ScanCodes* key = Find(kByFinal, final)) {
    // CSI X, CSI 1;m X, SS3 X, SS3 m X (Konsole's `ESC O 5 R`), SS3 1;m X.
    int modifier = 0;
    if (p.empty()) {
      modifier = 1;
    } else if (p.size() == 2 && p[0] == 1) {
      modifier = p[1];
    } else if (!csi && p.size() == 1) {
      modifier = p[0];
    }
    return Extended(CodeWithModifier(*key, modifier));
  }
  if (const ScanCodes* key = Find(kByLowerFinal, final); key && p.empty()) {
    return Extended(CodeWithModifier(*key, csi ? 2 : 5));
  }
  if (!csi) {
    const std::size_t at = kKeypadFinals.find(final);
    if (at != std::string_view::npos && p.empty()) return std::string(1, kKeypadCharacters[at]);
    return {};
  }
  if (p.empty() || p.size() > 2) return {};
  const ScanCodes* key = FindNumber(p[0]);
  if (!key) return {};
  if (final == '~') return Extended(CodeWithModifier(*key, p.size() == 2 ? p[1] : 1));
  if (p.size() != 1) return {};
  switch (final) {  // rxvt: `^` Ctrl, `$` Shift, `@` Ctrl-Shift
    case '^':
      return Extended(key->ctrl);
    case '$':
      return Extended(key->shift);
    default:
      return {};
  }
}

// ESC and one character: Alt with that key.
std::string AltKey(char c) {
  const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  for (int row = 0; row < 3; ++row) {
    const std::size_t at = pc::kAltRows[row].find(lower);
    if (at != std::string_view::npos) {
      return Extended(pc::kAltRowStarts[row] + static_cast<int>(at));
    }
  }
  if (c >= '1' && c <= '9') return Extended(pc::kAlt1 + (c - '1'));
  if (c == '0') return Extended(pc::kAlt0);
  if (c == '-') return Extended(pc::kAltMinus);
  if (c == '=') return Extended(pc::kAltEquals);
  return {};
}

// The first number of each `;` field of `text`, its `:` sub-fields dropped except the second
// of the modifier field (the event type); nullopt for anything else.
struct KittyFields {
  int key = 0;
  int modifiers = 1;
  int event = 1;  // 1 press, 2 repeat, 3 release
};
std::optional<KittyFields> ParseKittyFields(std::string_view text) {
  KittyFields fields;
  int field = 0;
  int sub = 0;
  int value = 0;
  int digits = 0;
  const auto store = [&] {
    if (digits == 0) return;
    if (field == 0 && sub == 0) fields.key = value;
    if (field == 1 && sub == 0) fields.modifiers = value;
    if (field == 1 && sub == 1) fields.event = value;
  };
  for (char c : text) {
    if (c == ';' || c == ':') {
      store();
      if (c == ';') {
        ++field;
        sub = 0;
      } else {
        ++sub;
      }
      value = digits = 0;
    } else if (c >= '0' && c <= '9' && digits < 6) {
      value = value * 10 + (c - '0');
      ++digits;
    } else {
      return std::nullopt;
    }
  }
  store();
  if (fields.key == 0) return std::nullopt;
  return fields;
}

// `CSI key ; modifiers u`: the kitty keyboard protocol's form of a key. With its first flag
// (the one the program asks for) Esc, the keypad and every key with Ctrl or Alt arrive so.
std::string KittyKey(std::string_view body) {
  const auto fields = ParseKittyFields(body);
  if (!fields || fields->event == 3 || fields->modifiers < 1) return {};
  // Caps lock and num lock change no key of the PC's.
  const int bits = (fields->modifiers - 1) & ~(kCapsLock | kNumLock);
  const bool shift = bits & 1, alt = bits & 2, ctrl = bits & 4;
  if (bits & ~7) return {};  // super, hyper, meta
  const int key = fields->key;
  if (key >= kKeypadFirst && key < kKeypadFirst + static_cast<int>(kKeypadTyped.size())) {
    return bits == 0 ? std::string(1, kKeypadTyped[key - kKeypadFirst]) : std::string{};
  }
  if (key >= kKeypadMovingFirst && key < kKeypadMovingFirst + 10) {
    return Extended(CodeWithModifier(kKeypadMoving[key - kKeypadMovingFirst], bits + 1));
  }
  switch (key) {
    case 27:  // Esc
    case 13:  // Enter
    case 9:   // Tab
      if (alt) return {};
      return std::string(1, static_cast<char>(key));
    case 127:  // Backspace; Ctrl-Backspace is 127 on the PC too
      if (alt) return {};
      return ctrl ? "\x7f" : "\b";
    default:
      break;
  }
  if (key >= 0x80 && key <= 0xFFFF && bits == 0) {
    // Text the terminal chose to send in this form: a character code page 437 has.
    const std::optional<std::uint8_t> byte = Cp437Typed(static_cast<char16_t>(key));
    if (byte && *byte >= 0x80) return std::string(1, static_cast<char>(*byte));
    return {};
  }
  if (key < 32 || key > 126) return {};
  const char c = static_cast<char>(key);
  if (alt && ctrl) return {};
  if (alt) return AltKey(c);
  if (ctrl) {
    if (c >= 'a' && c <= 'z') return std::string(1, static_cast<char>(c - 'a' + 1));
    if (c >= '[' && c <= ']') return std::string(1, static_cast<char>(c - '[' + 27));
    return {};
  }
  return shift ? std::string{} : std::string(1, c);
}

// Answers come as `CSI ?` sequences, which no key uses.
TerminalAnswer AnswerOf(std::string_view s) {
  if (s.size() < 4 || s[1] != '[' || s[2] != '?') return TerminalAnswer::None;
  if (s.back() == 'u') return TerminalAnswer::KeyboardFlags;
  if (s.back() == 'c') return TerminalAnswer::DeviceAttributes;
  return TerminalAnswer::None;
}

DecodedKey Refused(std::size_t taken) {
  DecodedKey refused{taken, {}};
  refused.refused = true;
  return refused;
}

// The introducers of the control strings (DCS, SOS, OSC, PM, APC) after ESC.
bool StartsControlString(char second) {
  return second == 'P' || second == 'X' || second == ']' || second == '^' || second == '_';
}

// A control string from `start` bytes into `pending` to its terminator, swallowed whole:
// ST (ESC \, or 0x9C after an 8-bit introducer), BEL after OSC, or CAN and SUB, which
// cancel it. An ESC that begins anything else ends it before that ESC.
std::optional<DecodedKey> ControlString(std::string_view pending, std::size_t start, bool eightBit,
                                        bool osc, bool silenceAfter) {
  for (std::size_t i = start; i < pending.size(); ++i) {
    const auto c = static_cast<unsigned char>(pending[i]);
    if ((c == 0x07 && osc) || c == 0x18 || c == 0x1A || (c == 0x9C && eightBit)) {
      return DecodedKey{i + 1, {}};
    }
    if (c == 0x1B) {
      if (i + 1 == pending.size()) break;
      return DecodedKey{pending[i + 1] == '\\' ? i + 2 : i, {}};
    }
  }
  // Cut off, and no more came: what arrived is dropped.
  if (!silenceAfter) return std::nullopt;
  return DecodedKey{pending.size(), {}};
}

// A byte from 128 up where the terminal does not send code page 437: an 8-bit control
// string, or a typed character in UTF-8, which becomes its code page 437 byte.
std::optional<DecodedKey> EightBit(std::string_view pending, bool silenceAfter, Charset charset) {
  const auto first = static_cast<unsigned char>(pending[0]);
  if (first == 0x90 || first == 0x98 || first == 0x9D || first == 0x9E || first == 0x9F) {
    return ControlString(pending, 1, true, first == 0x9D, silenceAfter);
  }
  if (charset != Charset::Utf8) return Refused(1);
  std::size_t length = 0;
  char32_t code = 0;
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2;
    code = first & 0x1F;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3;
    code = first & 0x0F;
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4;
    code = first & 0x07;
  } else {
    return DecodedKey{1, {}};  // no character starts so
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i == pending.size()) {
      if (!silenceAfter) return std::nullopt;
      return DecodedKey{i, {}};
    }
    const auto c = static_cast<unsigned char>(pending[i]);
    if ((c & 0xC0) != 0x80) return DecodedKey{i, {}};
    code = (code << 6) | (c & 0x3F);
  }
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kLeast[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
    return DecodedKey{length, {}};  // not a character
  }
  const std::optional<std::uint8_t> byte =
      code <= 0xFFFF ? Cp437Typed(static_cast<char16_t>(code)) : std::nullopt;
  if (!byte || *byte < 0x80) return Refused(length);
  return DecodedKey{length, std::string(1, static_cast<char>(*byte))};
}

// The terminal's own sequence at the front of `pending`; nullopt to wait for more bytes.
// `found` stays empty where none fits.
std::optional<DecodedKey> Bound(std::string_view pending, bool silenceAfter,
                                const std::vector<KeyBinding>& bindings, bool& found) {
  found = false;
  bool longerPossible = false;
  for (const KeyBinding& binding : bindings) {  // longest first
    const std::string_view bytes = binding.bytes;
    if (pending.size() < bytes.size()) {
      if (bytes.substr(0, pending.size()) == pending) longerPossible = true;
      continue;
    }
    if (pending.substr(0, bytes.size()) != bytes) continue;
    if (longerPossible && !silenceAfter) return std::nullopt;
    found = true;
    return DecodedKey{bytes.size(), binding.key};
  }
  if (longerPossible && !silenceAfter) return std::nullopt;
  return DecodedKey{0, {}};
}

const KeyProfile kXtermProfile{};

}  // namespace

std::optional<DecodedKey> DecodeKey(std::string_view pending, bool silenceAfter) {
  return DecodeKey(pending, silenceAfter, kXtermProfile);
}

std::optional<DecodedKey> DecodeKey(std::string_view pending, bool silenceAfter,
                                    const KeyProfile& profile) {
  if (pending.empty()) return std::nullopt;
  if (!profile.bindings.empty()) {
    bool found = false;
    std::optional<DecodedKey> bound = Bound(pending, silenceAfter, profile.bindings, found);
    if (!bound || found) return bound;
  }
  const char first = pending[0];
  const bool waited = silenceAfter;
  if (first == '\x7f') return DecodedKey{1, profile.deleteSends127 ? Extended(pc::kDel) : "\b"};
  if (static_cast<unsigned char>(first) >= 0x80 && profile.charset != Charset::Cp437) {
    return EightBit(pending, waited, profile.charset);
  }
  if (first != kEsc) {
    if (first == '\0') return DecodedKey{1, {}};  // Ctrl-Space: nothing on the PC's editor keys
    return DecodedKey{1, std::string(1, first)};
  }
  if (pending.size() == 1) {
    if (!waited) return std::nullopt;
    return DecodedKey{1, "\x1b"};
  }
  const char second = pending[1];
  if (second == kEsc) {
    // rxvt sends Alt with a cursor key as ESC and the key's sequence: one ignored key. Any
    // other ESC ESC is Esc pressed twice.
    if (pending.size() == 2 && !waited) return std::nullopt;
    if (pending.size() > 2 && (pending[2] == '[' || pending[2] == 'O')) {
      const auto inner = DecodeKey(pending.substr(1), silenceAfter, profile);
      if (!inner) return std::nullopt;
      return DecodedKey{inner->consumed + 1, {}};
    }
    return DecodedKey{1, "\x1b"};
  }
  if (second == '[' || second == 'O') {
    const Measured m = Measure(pending);
    switch (m.extent) {
      case Extent::Complete:
        if (const TerminalAnswer answer = AnswerOf(pending.substr(0, m.length));
            answer != TerminalAnswer::None) {
          return DecodedKey{m.length, {}, answer};
        }
        return DecodedKey{m.length, Interpret(pending.substr(0, m.length))};
      case Extent::Broken:
        return DecodedKey{m.length, {}};
      case Extent::Incomplete:
        if (!waited) return std::nullopt;
        // ESC O alone is Alt-Shift-O, which the PC gives as Alt-O.
        if (m.length == 2 && second == 'O') return DecodedKey{2, AltKey('O')};
        return DecodedKey{m.length, {}};
    }
  }
  if (StartsControlString(second)) {
    // Alone, it is Alt with the letter; followed at once by more, a string to its end.
    if (pending.size() == 2) {
      if (!waited) return std::nullopt;
      return DecodedKey{2, AltKey(second)};
    }
    return ControlString(pending, 2, false, second == ']', waited);
  }
  return DecodedKey{2, AltKey(second)};
}

std::optional<DecodedKey> DecodeRedirectedKey(std::string_view pending) {
  if (pending.empty()) return std::nullopt;
  if (pending[0] != '\0') return DecodedKey{1, std::string(1, pending[0])};
  if (pending.size() < 2) return std::nullopt;
  return DecodedKey{2, std::string(pending.substr(0, 2))};
}

}  // namespace dezaridu
