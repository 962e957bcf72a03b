// The hand-back checks by meaning.
#include "e2e/hand_back_check.h"

#include <string>

namespace dezaridu::e2e {

::testing::AssertionResult UndoesEveryMode(std::string_view output) {
  // Each entry pairs the sequence that switches a mode on with the one that switches it off or
  // restores it.
  const struct {
    std::string_view on;
    std::string_view off;
  } kModes[] = {
      {"\x1b[?1h", "\x1b[?1l"},       {"\x1b=", "\x1b>"},       {"\x1b[?1036h", "\x1b[?1036r"},
      {"\x1b[?1039h", "\x1b[?1039r"}, {"\x1b]12;", "\x1b]112"}, {"\x1b[>1u", "\x1b[<u"},
  };
  for (const auto& mode : kModes) {
    // Only the last of each counts: on, off, then on again fails; on then off passes; a mode never
    // switched on passes.
    const std::size_t on = output.rfind(mode.on);
    const std::size_t off = output.rfind(mode.off);
    if (on != std::string_view::npos && (off == std::string_view::npos || off < on)) {
      // substr(1) drops the leading ESC so the message prints cleanly.
      return ::testing::AssertionFailure() << "mode " << mode.on.substr(1) << " left on";
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult ScreenHandedBack(const VirtualTerminal& shown) {
  const CursorInfo cursor = shown.Cursor();
  if (!cursor.visible) return ::testing::AssertionFailure() << "cursor left hidden";
  // The default expected here is a blinking block.
  if (cursor.shape != CursorShape::Block || !cursor.blink) {
    return ::testing::AssertionFailure() << "cursor shape not the default";
  }
  const PenInfo pen = shown.Pen();
  // Any pen colour other than kDefaultColour, or blink or bold, counts as left in force.
  if (pen.foreground != kDefaultColour || pen.background != kDefaultColour || pen.blink ||
      pen.bold) {
    return ::testing::AssertionFailure() << "attributes left in force";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace dezaridu::e2e
