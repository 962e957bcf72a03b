// Cells and the cursor's shape in the console's terms.
#include "platform/windows/console_cells.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace dezaridu::windows {
namespace {

TEST(ConsoleCellsTest, GlyphsAndPcColoursAsConsoleAttributes) {
  constexpr std::uint16_t kYellow = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_INTENSITY;
  constexpr std::uint16_t kBrightWhite =
      FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE | FOREGROUND_INTENSITY;
  const struct {
    const char* what;
    Cell cell;
    ConsoleCell expected;
  } kCases[] = {
      {"yellow on black", {'A', 14, 0}, {u'A', kYellow}},
      {"bright white on blue", {0xCD, 15, 1}, {u'\u2550', kBrightWhite | BACKGROUND_BLUE}},
      {"light grey on black, NUL as a blank", {0, 7, 0}, {u' ', 0x07}},
      {"a control code's picture", {0x01, 4, 2}, {u'\u263A', FOREGROUND_RED | BACKGROUND_GREEN}},
      {"blinking yellow shown steady",
       {0x7F, 16 + 14, 7},
       {u'\u2302', kYellow | BACKGROUND_RED | BACKGROUND_GREEN | BACKGROUND_BLUE}},
      {"blinking black", {0xFF, 16, 3}, {u'\u00A0', BACKGROUND_GREEN | BACKGROUND_BLUE}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(ConsoleCellOf(c.cell), c.expected) << c.what;
  }
}

TEST(ConsoleCellsTest, CursorSizeFromScanLines) {
  const struct {
    int startLine, stopLine, size;
  } kCases[] = {
      {6, 7, 25},    // the editor's overwrite cursor
      {4, 7, 50},    // its insert cursor
      {0, 7, 100},   // a full block
      {7, 7, 12},    // one line
      {0, 31, 100},  // lines past the cell's eighth count as the eighth
      {5, 2, 100},   // wrapped round
  };
  for (const auto& c : kCases) {
    CursorState cursor;
    cursor.startLine = c.startLine;
    cursor.stopLine = c.stopLine;
    EXPECT_EQ(ConsoleCursorSize(cursor), c.size) << c.startLine << '-' << c.stopLine;
  }
}

}  // namespace
}  // namespace dezaridu::windows
