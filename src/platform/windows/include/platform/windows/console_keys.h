// The keys of the Windows console as the PC keyboard gives them. A console key event
// carries the key's PC scan code itself, the state of the Shift, Ctrl and Alt keys and the
// character the keyboard layout typed; this turns one such event into the program's key.
// Pure: it knows the event's numbers, not the console API, so that it is tested anywhere.
#pragma once

#include <cstdint>
#include <string>

namespace dezaridu::windows {

// The bits of a key event's control-key state, as the console API numbers them.
namespace control {
constexpr std::uint32_t kRightAlt = 0x0001;
constexpr std::uint32_t kLeftAlt = 0x0002;
constexpr std::uint32_t kRightCtrl = 0x0004;
constexpr std::uint32_t kLeftCtrl = 0x0008;
constexpr std::uint32_t kShift = 0x0010;
constexpr std::uint32_t kNumLock = 0x0020;
constexpr std::uint32_t kScrollLock = 0x0040;
constexpr std::uint32_t kCapsLock = 0x0080;
// One of the keys that the PC keyboard added beside the old ones: the grey cursor and
// editing keys, the keypad's Enter and '/', the right Ctrl and Alt.
constexpr std::uint32_t kEnhanced = 0x0100;
}  // namespace control

// What the program reads of a key event (KEY_EVENT_RECORD): a press or a release, the scan
// code, the character typed (UTF-16; 0 for none) and the control-key state. A repeat count
// above one is the caller's to repeat.
struct ConsoleKeyEvent {
  bool down = true;
  std::uint16_t scanCode = 0;
  char16_t character = 0;
  std::uint32_t controlKeys = 0;
};

// The key as the PC keyboard gives it: one character (1-255, in code page 437), NUL and the
// key's scan code, or empty for a key that gives nothing (a release, Shift or Ctrl alone,
// Ctrl-Break, a combination the PC has no code for, a character code page 437 cannot hold).
std::string PcKeyOf(const ConsoleKeyEvent& event);

}  // namespace dezaridu::windows
