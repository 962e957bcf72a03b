// The expected form read off the emulated screen, and the pieces the tests in a terminal
// share.
#include "e2e/form_screen.h"

#include <sstream>

#include "e2e/cp437.h"
#include "e2e/program_under_test.h"

namespace dezaridu::e2e {
namespace {

// Uppercase hex after "U+" with no padding, so 0x41 gives "U+41".
std::string Hex(char32_t c) {
  std::ostringstream out;
  out << "U+" << std::hex << std::uppercase << static_cast<std::uint32_t>(c);
  return out.str();
}

}  // namespace

// Zero or fewer times gives an empty string.
std::string Repeat(const std::string& key, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += key;
  return out;
}

testing::AssertionResult ScreenMatches(const VirtualTerminal& t, const ExpectedScreen& expected) {
  testing::AssertionResult result = testing::AssertionSuccess();
  int differences = 0;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const ExpectedCell& want = expected[row - 1][column - 1];
      const ScreenCell got = t.CellAt(row, column);
      const char32_t glyph = ShownGlyph(want.byte);
      // The terminal's no-break space counts as a blank, as ShownGlyph does on the expected side.
      const char32_t gotGlyph = got.glyph == U'\u00A0' ? U' ' : got.glyph;
      const bool blank = glyph == U' ';
      // Glyph and background must always match, the foreground only for non-blank cells, and a
      // blinking cell never matches.
      if (gotGlyph == glyph && got.background == want.background &&
          (blank || got.foreground == want.foreground) && !got.blink) {
        continue;
      }
      // The first difference turns the result into a failure; every later one is added to the same
      // message.
      if (differences++ == 0) result = testing::AssertionFailure();
      // Differences past the tenth are counted but not described.
      if (differences > 10) continue;
      result << "row " << row << " column " << column << ": want " << Hex(glyph) << " "
             << want.foreground << "/" << want.background << ", got " << Hex(got.glyph) << " "
             << got.foreground << "/" << got.background << (got.blink ? " blinking" : "") << "\n";
    }
  }
  // With 13 differing cells, ten are listed and then "... 13 cells differ".
  if (differences > 10) result << "... " << differences << " cells differ\n";
  if (!result) result << t.Dump();
  return result;
}

bool EditingBegun(const VirtualTerminal& t) {
  const CursorInfo cursor = t.Cursor();
  // The title at offset 4 of row 1 is the one drawn at column 5; row 24 must be 24 blanks followed
  // by the hint drawn at column 25.
  return t.RowText(1).find("Marrowgate Configuration File Editor") == 4 &&
         t.RowText(24) == std::string(24, ' ') + "   Press ESC to end editing" && cursor.visible &&
         cursor.row == 3 && cursor.column == 35;
}

std::function<bool(const VirtualTerminal&)> CursorAt(int row, int column, CursorShape shape) {
  // Captures by value, so the predicate stays valid after the call returns.
  return [=](const VirtualTerminal& t) {
    const CursorInfo cursor = t.Cursor();
    return cursor.visible && cursor.row == row && cursor.column == column && cursor.shape == shape;
  };
}

}  // namespace dezaridu::e2e
