// Console key events to PC keys. The scan code names the key; the control-key state picks
// its Alt, Ctrl or Shift form the way the PC keyboard's BIOS does (Alt first, then Ctrl,
// then Shift); the character is what the keyboard layout typed.
#include "platform/windows/console_keys.h"

#include <cstddef>
#include <iterator>
#include <optional>

#include "console/glyphs.h"
#include "console/pc_keys.h"

namespace dezaridu::windows {
namespace {

constexpr std::uint16_t kScanTab = 15;
constexpr std::uint16_t kScanAlt = 56;
constexpr std::uint16_t kScanScrollLock = 70;  // Break, with Ctrl
constexpr std::uint16_t kScanDigit1 = 2;
constexpr std::uint16_t kScanEquals = 13;
constexpr std::uint16_t kScanF1 = 59;
constexpr std::uint16_t kScanF10 = 68;
constexpr std::uint16_t kScanF11 = 87;
constexpr std::uint16_t kScanF12 = 88;

using pc::Extended;

std::string Typed(char16_t character) {
  const std::optional<std::uint8_t> byte = Cp437Typed(character);
  if (!byte) return {};
  return std::string(1, static_cast<char>(*byte));
}

// 1-12 for F1-F12, else 0.
int FunctionKeyNumber(std::uint16_t scanCode) {
  if (scanCode >= kScanF1 && scanCode <= kScanF10) return scanCode - kScanF1 + 1;
  if (scanCode == kScanF11) return 11;
  if (scanCode == kScanF12) return 12;
  return 0;
}

// The cursor and editing keys: the scan code is also the plain key's code. Each is on the
// keypad (where Num Lock makes it type a digit or the point) and, as an enhanced key, grey.
const pc::KeyVariants* FindCursorKey(std::uint16_t scanCode) {
  for (const pc::KeyVariants& key : pc::kCursorKeys) {
    if (key.plain == scanCode) return &key;
  }
  return nullptr;
}

// Alt with a letter or with a key of the digit row: the code the PC gives, else 0.
int AltCode(std::uint16_t scanCode) {
  for (std::size_t row = 0; row < std::size(pc::kAltRows); ++row) {
    const int first = pc::kAltRowStarts[row];
    if (scanCode >= first && scanCode < first + static_cast<int>(pc::kAltRows[row].size())) {
      return scanCode;
    }
  }
  if (scanCode >= kScanDigit1 && scanCode <= kScanEquals) {
    return pc::kAlt1 + (scanCode - kScanDigit1);
  }
  return 0;
}

}  // namespace

std::string PcKeyOf(const ConsoleKeyEvent& event) {
  const std::uint16_t scan = event.scanCode;
  // A character typed as Alt and keypad digits arrives with the release of Alt.
  if (!event.down) return scan == kScanAlt ? Typed(event.character) : std::string{};

  const std::uint32_t state = event.controlKeys;
  const bool alt = state & (control::kLeftAlt | control::kRightAlt);
  const bool ctrl = state & (control::kLeftCtrl | control::kRightCtrl);
  const bool shift = state & control::kShift;
  // AltGr reaches the console as Ctrl and Alt together: what it types is a character.
  if (alt && ctrl && event.character != 0) return Typed(event.character);

  if (const int n = FunctionKeyNumber(scan)) {
    const pc::KeyVariants key = pc::FunctionKey(n);
    return Extended(alt ? key.alt : ctrl ? key.ctrl : shift ? key.shift : key.plain);
  }
  if (const pc::KeyVariants* key = FindCursorKey(scan)) {
    const bool keypad = !(state & control::kEnhanced);
    if (keypad && alt) return {};  // Alt and keypad digits make a character on release
    if (keypad && event.character != 0) return Typed(event.character);  // Num Lock
    if (alt) return Extended(key->alt);
    if (ctrl) return Extended(key->ctrl);
    // Shift turns the keypad's digits back into cursor keys; a grey key with Shift has no
    // code of its own and is dropped rather than taken for the plain key.
    if (shift) return keypad && (state & control::kNumLock) ? Extended(scan) : std::string{};
    return Extended(scan);
  }
  if (scan == kScanTab) {
    if (alt || ctrl) return {};
    return shift ? Extended(pc::kShiftTab) : std::string(1, pc::kTab);
  }
  if (scan == kScanScrollLock) return {};
  if (alt) return Extended(AltCode(scan));
  return Typed(event.character);
}

}  // namespace dezaridu::windows
