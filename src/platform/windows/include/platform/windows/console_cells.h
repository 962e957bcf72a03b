// The program's screen as the Windows console holds it: a cell is a UTF-16 character and
// an attribute of the PC's own colour bits, and the cursor's shape is how much of the cell
// it fills. Pure: the numbers the console API takes, tested anywhere.
#pragma once

#include <cstdint>

#include "console/screen_buffer.h"

namespace dezaridu::windows {

// One cell of the console's screen buffer (CHAR_INFO): the code page 437 byte's glyph, and
// the colours as foreground | background << 4. The console's colour bits are the PC's
// (blue 1, green 2, red 4, bright 8); it has no blink, so foreground 16-31 shows as 0-15.
struct ConsoleCell {
  char16_t character;
  std::uint16_t attributes;
  friend bool operator==(const ConsoleCell&, const ConsoleCell&) = default;
};

ConsoleCell ConsoleCellOf(const Cell& cell);

// The cursor's size for the console (CONSOLE_CURSOR_INFO's dwSize, 1-100): the share of
// the PC's eight scan lines of a character that the cursor's lines cover. A cursor whose
// start line is below its stop line wraps round on the PC; the console shows a full block.
int ConsoleCursorSize(const CursorState& cursor);

}  // namespace dezaridu::windows
