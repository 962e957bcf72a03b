// Cells and the cursor's shape in the console's terms.
#include "platform/windows/console_cells.h"

#include <algorithm>

#include "console/glyphs.h"

namespace dezaridu::windows {
namespace {

constexpr int kCharacterLines = 8;

}  // namespace

ConsoleCell ConsoleCellOf(const Cell& cell) {
  const int foreground = cell.foreground & 0x0F;
  const int background = cell.background & 0x07;
  // Foreground fills the low four bits and the background's three bits sit above it, so bit 7 is
  // always clear.
  return {Cp437Unicode(cell.character), static_cast<std::uint16_t>(foreground | background << 4)};
}

int ConsoleCursorSize(const CursorState& cursor) {
  // A start line below the stop line gives a full cell.
  if (cursor.startLine > cursor.stopLine) return 100;
  const int start = std::min(cursor.startLine, kCharacterLines - 1);
  const int stop = std::min(cursor.stopLine, kCharacterLines - 1);
  return (stop - start + 1) * 100 / kCharacterLines;
}

}  // namespace dezaridu::windows
