// Cell-by-cell comparison of an emulated terminal with the screen buffer.
#include "console/screen_check.h"

#include <algorithm>

#include "console/glyphs.h"

namespace dezaridu::testing {

::testing::AssertionResult ShowsScreen(const e2e::VirtualTerminal& shown,
                                       const ScreenBuffer& screen, Charset charset, int rows,
                                       int columns) {
  // Rows and columns are 1-based. Only the overlap of the requested size and the buffer is
  // compared, so a terminal smaller than the buffer is checked on its own area alone.
  const int lastRow = std::min(rows, kScreenRows);
  const int lastColumn = std::min(columns, kScreenColumns);
  for (int row = 1; row <= lastRow; ++row) {
    for (int column = 1; column <= lastColumn; ++column) {
      const Cell& cell = screen.At(row, column);
      const e2e::ScreenCell got = shown.CellAt(row, column);
      // A blank cell must show as a space whatever its byte. Its foreground and blink are not
      // compared, since nothing is drawn in that colour.
      const bool blank = IsBlankGlyph(cell.character);
      const bool standIn = charset == Charset::Ascii ||
                           (charset == Charset::Cp437 && Cp437TerminalActsOn(cell.character));
      const std::string glyph = blank     ? std::string(" ")
                                : standIn ? std::string(1, Cp437Ascii(cell.character))
                                          : std::string(Cp437Utf8(cell.character));
      // The low four bits of the foreground are the colour and values of 16 and up mean blinking.
      // For example, foreground 30 expects colour 14 blinking.
      const bool same = got.text == glyph && got.background == cell.background &&
                        (blank || (got.foreground == (cell.foreground & 15) &&
                                   got.blink == (cell.foreground >= 16)));
      if (!same) {
        // Stops at the first differing cell, so later differences are not reported.
        return ::testing::AssertionFailure()
               << "row " << row << " column " << column << ": expected byte " << int{cell.character}
               << " (" << glyph << ") " << int{cell.foreground} << " on " << int{cell.background}
               << ", shown '" << got.text << "' " << got.foreground << " on " << got.background
               << (got.blink ? " blinking" : "");
      }
    }
  }
  const CursorState& cursor = screen.Cursor();
  const e2e::CursorInfo got = shown.Cursor();
  // The buffer's cursor is clamped into the compared area, so a cursor past a smaller terminal's
  // edge is expected on its last row or column.
  const int row = std::min(cursor.row, lastRow);
  const int column = std::min(cursor.column, lastColumn);
  if (got.row != row || got.column != column || got.visible != cursor.visible) {
    return ::testing::AssertionFailure()
           << "cursor shown at " << got.row << "," << got.column
           << (got.visible ? " visible" : " hidden") << ", expected " << row << "," << column
           << (cursor.visible ? " visible" : " hidden");
  }
  return ::testing::AssertionSuccess();
}

}  // namespace dezaridu::testing
