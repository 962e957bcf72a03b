// Console key events to PC keys.
#include "platform/windows/console_keys.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "console/pc_keys.h"

namespace dezaridu::windows {
namespace {

// The control flags the tests name come from control:: and must equal the Windows constants bit
// for bit, so a case built from them matches a real console control-key state; a mismatch stops
// the build instead of failing a test.
static_assert(control::kRightAlt == RIGHT_ALT_PRESSED && control::kLeftAlt == LEFT_ALT_PRESSED &&
              control::kRightCtrl == RIGHT_CTRL_PRESSED &&
              control::kLeftCtrl == LEFT_CTRL_PRESSED && control::kShift == SHIFT_PRESSED &&
              control::kNumLock == NUMLOCK_ON && control::kScrollLock == SCROLLLOCK_ON &&
              control::kCapsLock == CAPSLOCK_ON && control::kEnhanced == ENHANCED_KEY);

using namespace control;

// The two-byte form of a key with no character: a NUL, then the code. For example, Ext(16) is
// {'\0', 16}, the form Alt-Q is expected to give.
std::string Ext(int code) { return std::string{'\0', static_cast<char>(code)}; }

// One expectation: a label, a console key event and the PC key bytes it must give, where the empty
// string means no key at all.
struct Case {
  const char* what;
  // Built in the order the cases use: pressed (false for a release), scan code, UTF-16 character
  // (0 for none) and control-key flags.
  ConsoleKeyEvent event;
  std::string key;
};

// Checks every case and goes on past a failure; the label streamed after EXPECT_EQ names the case
// that failed.
void ExpectKeys(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(PcKeyOf(c.event), c.key) << c.what;
  }
}

// A key that carries a character gives its code page 437 byte, whatever the layout or AltGr, so
// U+00E9 becomes 0x82. A character with no byte there, such as the euro sign or half a surrogate
// pair, gives nothing. Releases give nothing, except the Alt release that carries a character
// composed on the keypad. Ctrl-Break carries 0x03 like Ctrl-C but is told apart by its scan code
// 70 and the enhanced flag, and gives nothing.
TEST(ConsoleKeysTest, TypedCharactersInCodePage437) {
  // Shift-Tab gets an extended code of its own, while Ctrl-Tab, Ctrl-2 without a character and
  // each modifier key alone give the empty string.
  ExpectKeys({
      {"a", {true, 30, u'a', 0}, "a"},
      {"Shift-A", {true, 30, u'A', kShift}, "A"},
      {"Caps Lock a", {true, 30, u'A', kCapsLock}, "A"},
      {"space", {true, 57, u' ', 0}, " "},
      {"e acute of a layout", {true, 3, u'\u00E9', 0}, "\x82"},
      {"AltGr-Q typing @", {true, 16, u'@', kRightAlt | kLeftCtrl | kEnhanced}, "@"},
      {"AltGr-E typing the euro sign", {true, 18, u'\u20AC', kRightAlt | kLeftCtrl}, ""},
      {"half a surrogate pair", {true, 30, u'\xD83D', 0}, ""},
      {"Enter", {true, 28, u'\r', 0}, "\r"},
      {"keypad Enter", {true, 28, u'\r', kEnhanced}, "\r"},
      {"keypad /", {true, 53, u'/', kEnhanced}, "/"},
      {"keypad -", {true, 74, u'-', kNumLock}, "-"},
      {"Esc", {true, 1, u'\x1b', 0}, "\x1b"},
      {"Backspace", {true, 14, u'\b', 0}, "\b"},
      {"Ctrl-C", {true, 46, u'\x03', kLeftCtrl}, "\x03"},
      {"Ctrl-S", {true, 31, u'\x13', kRightCtrl | kEnhanced}, "\x13"},
      {"Ctrl-2, no character", {true, 3, 0, kLeftCtrl}, ""},
      {"Tab", {true, 15, u'\t', 0}, "\t"},
      {"Shift-Tab", {true, 15, u'\t', kShift}, Ext(pc::kShiftTab)},
      {"Ctrl-Tab", {true, 15, u'\t', kLeftCtrl}, ""},
      {"Shift alone", {true, 42, 0, kShift}, ""},
      {"Ctrl alone", {true, 29, 0, kLeftCtrl}, ""},
      {"Alt alone", {true, 56, 0, kLeftAlt}, ""},
      {"Ctrl-Break", {true, 70, u'\x03', kLeftCtrl | kEnhanced}, ""},
      {"release of a", {false, 30, u'a', 0}, ""},
      {"release of Alt after keypad 1 3 0", {false, 56, u'\u00E9', 0}, "\x82"},
      {"release of Alt alone", {false, 56, 0, 0}, ""},
  });
}

// Function keys go by scan code: 59 to 68 for F1 to F10, and 87 and 88 for F11 and F12. Num Lock
// changes nothing. When several modifiers are held, the cases fix the order Alt, then Ctrl, then
// Shift, so Ctrl-Shift-F5 is Ctrl-F5 and Ctrl-Alt-F1 is Alt-F1.
TEST(ConsoleKeysTest, FunctionKeysAndTheirForms) {
  ExpectKeys({
      {"F1", {true, 59, 0, 0}, Ext(pc::F(1))},
      {"F10", {true, 68, 0, kNumLock}, Ext(pc::F(10))},
      {"F11", {true, 87, 0, 0}, Ext(pc::F(11))},
      {"F12", {true, 88, 0, 0}, Ext(pc::F(12))},
      {"Shift-F2", {true, 60, 0, kShift}, Ext(pc::ShiftF(2))},
      {"Ctrl-F3", {true, 61, 0, kLeftCtrl}, Ext(pc::CtrlF(3))},
      {"Ctrl-F10", {true, 68, 0, kRightCtrl}, Ext(pc::CtrlF(10))},
      {"Ctrl-F12", {true, 88, 0, kLeftCtrl}, Ext(pc::CtrlF(12))},
      {"Alt-F4", {true, 62, 0, kLeftAlt}, Ext(pc::AltF(4))},
      {"Alt-F11", {true, 87, 0, kRightAlt}, Ext(pc::AltF(11))},
      {"Ctrl-Shift-F5: Ctrl before Shift", {true, 63, 0, kLeftCtrl | kShift}, Ext(pc::CtrlF(5))},
      {"Ctrl-Alt-F1: Alt first", {true, 59, 0, kLeftCtrl | kLeftAlt}, Ext(pc::AltF(1))},
  });
}

// Grey keys, marked by the enhanced flag, give cursor codes with Ctrl and Alt forms, while Shift
// grey Up has none. A keypad key without the flag gives its digit when the event carries one, and
// its cursor code when it carries none, which is what Shift with Num Lock on yields. With Num Lock
// off, Shift keypad 8 gives nothing. Alt on the keypad is held back as part of a composed
// character, and keypad 5 without Num Lock has no code.
TEST(ConsoleKeysTest, CursorAndEditingKeysGreyAndOnTheKeypad) {
  ExpectKeys({
      {"grey Up", {true, 72, 0, kEnhanced}, Ext(pc::kUp)},
      {"grey Del", {true, 83, 0, kEnhanced | kNumLock}, Ext(pc::kDel)},
      {"grey PgDn", {true, 81, 0, kEnhanced}, Ext(pc::kPgDn)},
      {"Ctrl grey Home", {true, 71, 0, kEnhanced | kLeftCtrl}, Ext(pc::kCtrlHome)},
      {"Ctrl grey End", {true, 79, 0, kEnhanced | kRightCtrl}, Ext(pc::kCtrlEnd)},
      {"Ctrl grey Left", {true, 75, 0, kEnhanced | kLeftCtrl}, Ext(pc::kCtrlLeft)},
      {"Alt grey Del", {true, 83, 0, kEnhanced | kLeftAlt}, Ext(pc::kAltDel)},
      {"Alt grey Up", {true, 72, 0, kEnhanced | kLeftAlt}, Ext(pc::kAltUp)},
      {"Shift grey Up, no code of its own", {true, 72, 0, kEnhanced | kShift}, ""},
      {"keypad 7, Num Lock on", {true, 71, u'7', kNumLock}, "7"},
      {"keypad point, Num Lock on", {true, 83, u'.', kNumLock}, "."},
      {"keypad 7, Num Lock off", {true, 71, 0, 0}, Ext(pc::kHome)},
      {"keypad 0, Num Lock off", {true, 82, 0, 0}, Ext(pc::kIns)},
      {"keypad 8 with Shift, Num Lock on", {true, 72, 0, kShift | kNumLock}, Ext(pc::kUp)},
      {"keypad 8 with Shift, Num Lock off", {true, 72, 0, kShift}, ""},
      {"Ctrl keypad 1", {true, 79, 0, kLeftCtrl | kNumLock}, Ext(pc::kCtrlEnd)},
      {"Alt keypad 4: part of a character", {true, 75, 0, kLeftAlt | kNumLock}, ""},
      {"keypad 5, Num Lock off", {true, 76, 0, 0}, ""},
  });
}

// Alt with a letter gives the two-byte form of the key's scan code, with or without Shift, so the
// letter's case does not matter. Right Alt without Left Ctrl is plain Alt, not AltGr. The top-row
// digits run upward from pc::kAlt1, with Alt-9 at kAlt1 + 8, and minus and equals have codes of
// their own. Alt with the semicolon, Enter or Esc gives nothing.
TEST(ConsoleKeysTest, AltWithLettersAndDigitsByScanCode) {
  ExpectKeys({
      {"Alt-Q", {true, 16, u'q', kLeftAlt}, Ext(16)},
      {"Alt-P", {true, 25, u'p', kLeftAlt}, Ext(25)},
      {"Alt-R", {true, 19, u'r', kLeftAlt}, Ext(pc::kCtrlS)},
      {"Alt-O", {true, 24, u'o', kLeftAlt}, Ext(pc::kCtrlX)},
      {"Alt-A", {true, 30, u'a', kLeftAlt}, Ext(30)},
      {"Alt-L", {true, 38, u'l', kLeftAlt}, Ext(38)},
      {"Alt-Z", {true, 44, u'z', kLeftAlt}, Ext(44)},
      {"Alt-M", {true, 50, u'm', kLeftAlt}, Ext(50)},
      {"right Alt-X, no AltGr", {true, 45, u'x', kRightAlt | kEnhanced}, Ext(45)},
      {"Alt-Shift-A", {true, 30, u'A', kLeftAlt | kShift}, Ext(30)},
      {"Alt-1", {true, 2, u'1', kLeftAlt}, Ext(pc::kAlt1)},
      {"Alt-9", {true, 10, u'9', kLeftAlt}, Ext(pc::kAlt1 + 8)},
      {"Alt-0", {true, 11, u'0', kLeftAlt}, Ext(pc::kAlt0)},
      {"Alt-minus", {true, 12, u'-', kLeftAlt}, Ext(pc::kAltMinus)},
      {"Alt-equals", {true, 13, u'=', kLeftAlt}, Ext(pc::kAltEquals)},
      {"Alt-semicolon", {true, 39, u';', kLeftAlt}, ""},
      {"Alt-Enter", {true, 28, u'\r', kLeftAlt}, ""},
      {"Alt-Esc", {true, 1, u'\x1b', kLeftAlt}, ""},
      {"Ctrl-Alt-A, no character: Alt first", {true, 30, 0, kLeftCtrl | kLeftAlt}, Ext(30)},
  });
}

}  // namespace
}  // namespace dezaridu::windows
