// The keys of a PC keyboard as the program passes them on: a character code (1-255), or NUL
// followed by the key's scan code. The key decoder makes these; the field editor reads them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dezaridu::pc {

// Character codes.
constexpr int kCtrlD = 4;
constexpr int kCtrlE = 5;
constexpr int kBackspace = 8;
constexpr int kTab = 9;
constexpr int kEnter = 13;
constexpr int kCtrlS = 19;
constexpr int kCtrlX = 24;
constexpr int kEsc = 27;

// Scan codes, each after NUL.
constexpr int kShiftTab = 15;
constexpr int kHome = 71;
constexpr int kUp = 72;
constexpr int kPgUp = 73;
constexpr int kLeft = 75;
constexpr int kRight = 77;
constexpr int kEnd = 79;
constexpr int kDown = 80;
constexpr int kPgDn = 81;
constexpr int kIns = 82;
constexpr int kDel = 83;
constexpr int kCtrlLeft = 115;
constexpr int kCtrlRight = 116;
constexpr int kCtrlEnd = 117;
constexpr int kCtrlPgDn = 118;
constexpr int kCtrlHome = 119;
constexpr int kCtrlPgUp = 132;
constexpr int kCtrlUp = 141;
constexpr int kCtrlDown = 145;
constexpr int kCtrlIns = 146;
constexpr int kCtrlDel = 147;
constexpr int kAltHome = 151;
constexpr int kAltUp = 152;
constexpr int kAltPgUp = 153;
constexpr int kAltLeft = 155;
constexpr int kAltRight = 157;
constexpr int kAltEnd = 159;
constexpr int kAltDown = 160;
constexpr int kAltPgDn = 161;
constexpr int kAltIns = 162;
constexpr int kAltDel = 163;

// F1-F12 alone and with Shift, Ctrl or Alt (n from 1 to 12).
constexpr int F(int n) { return n <= 10 ? 58 + n : 122 + n; }
constexpr int ShiftF(int n) { return n <= 10 ? 83 + n : 124 + n; }
constexpr int CtrlF(int n) { return n <= 10 ? 93 + n : 126 + n; }
constexpr int AltF(int n) { return n <= 10 ? 103 + n : 128 + n; }

// Alt with a letter: the letter rows of the keyboard, each with its first scan code. Alt
// with a letter gives the same code as the character code of a Ctrl key (Alt-R as Ctrl-S,
// Alt-O as Ctrl-X).
constexpr std::string_view kAltRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
constexpr int kAltRowStarts[] = {16, 30, 44};
// Alt with 1-9, 0, - and =.
constexpr int kAlt1 = 120;
constexpr int kAlt0 = 129;
constexpr int kAltMinus = 130;
constexpr int kAltEquals = 131;

// NUL and the scan code: a key that has no character. Empty for 0, a form of a key that
// the PC gives no code of its own.
inline std::string Extended(int scanCode) {
  if (scanCode == 0) return {};
  return std::string{'\0', static_cast<char>(scanCode)};
}

// A key with its Shift, Ctrl and Alt forms, as scan codes; 0 where the PC gives that form
// no code of its own (Shift with a cursor key), so that it is dropped rather than read as
// the plain key. The terminal decoder and the Windows console's key events both read these.
struct KeyVariants {
  std::uint8_t plain, shift, ctrl, alt;
};

inline constexpr KeyVariants kHomeKey{kHome, 0, kCtrlHome, kAltHome};
inline constexpr KeyVariants kUpKey{kUp, 0, kCtrlUp, kAltUp};
inline constexpr KeyVariants kPgUpKey{kPgUp, 0, kCtrlPgUp, kAltPgUp};
inline constexpr KeyVariants kLeftKey{kLeft, 0, kCtrlLeft, kAltLeft};
inline constexpr KeyVariants kRightKey{kRight, 0, kCtrlRight, kAltRight};
inline constexpr KeyVariants kEndKey{kEnd, 0, kCtrlEnd, kAltEnd};
inline constexpr KeyVariants kDownKey{kDown, 0, kCtrlDown, kAltDown};
inline constexpr KeyVariants kPgDnKey{kPgDn, 0, kCtrlPgDn, kAltPgDn};
inline constexpr KeyVariants kInsKey{kIns, 0, kCtrlIns, kAltIns};
inline constexpr KeyVariants kDelKey{kDel, 0, kCtrlDel, kAltDel};
inline constexpr KeyVariants kShiftTabKey{kShiftTab, 0, 0, 0};

// The cursor and editing keys, in the order of their scan codes; each key's plain scan code
// is also its key code.
inline constexpr KeyVariants kCursorKeys[] = {kHomeKey, kUpKey,   kPgUpKey, kLeftKey, kRightKey,
                                              kEndKey,  kDownKey, kPgDnKey, kInsKey,  kDelKey};

// F1-F12 (n from 1 to 12) with their forms.
constexpr KeyVariants FunctionKey(int n) {
  return {static_cast<std::uint8_t>(F(n)), static_cast<std::uint8_t>(ShiftF(n)),
          static_cast<std::uint8_t>(CtrlF(n)), static_cast<std::uint8_t>(AltF(n))};
}

}  // namespace dezaridu::pc
