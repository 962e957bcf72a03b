// The screen operations on the 80x25 buffer.
#include "console/screen_buffer.h"

#include <gtest/gtest.h>

#include <string>

#include "console/failing_places.h"

namespace dezaridu {
namespace {

// Row gives a whole 80-cell row as text; Padded pads the expected text with spaces to that width,
// so the two compare.
std::string Row(const ScreenBuffer& screen, int row) { return screen.RowText(row); }

std::string Padded(std::string text) {
  text.resize(kScreenColumns, ' ');
  return text;
}

// Rows 1-25 filled with their own letter, so a scroll shows.
ScreenBuffer Lettered() {
  // Row r holds ten copies of 'A' + r - 1, from "A" on row 1 to "Y" on row 25; after a scroll,
  // each row shows the letter of the row below it.
  ScreenBuffer screen;
  for (int row = 1; row <= kScreenRows; ++row) {
    screen.LocateCursor(row, 1);
    screen.PrintText(std::string(10, static_cast<char>('A' + row - 1)));
  }
  return screen;
}

TEST(ScreenBufferTest, TextThatDoesNotFitStartsOnTheNextRow) {
  ScreenBuffer screen;
  // Only 6 columns remain from column 75, so the 10-character text moves whole to row 4; row 3
  // stays blank and the cursor ends at 4,11.
  screen.LocateCursor(3, 75);
  screen.PrintText("0123456789");
  EXPECT_EQ(Row(screen, 3), Padded(""));
  EXPECT_EQ(Row(screen, 4), Padded("0123456789"));
  EXPECT_EQ(screen.Cursor().row, 4);
  EXPECT_EQ(screen.Cursor().column, 11);

  // From column 1 a long text runs on into the next row.
  screen.LocateCursor(6, 1);
  // 82 characters cannot fit any row, so they are split: 80 on row 6 and "yz" on row 7.
  screen.PrintText(std::string(80, 'x') + "yz");
  EXPECT_EQ(Row(screen, 6), std::string(80, 'x'));
  EXPECT_EQ(Row(screen, 7), Padded("yz"));

  // A text that just fits stays on its row.
  screen.LocateCursor(9, 75);
  // Six characters from column 75 end exactly at column 80.
  screen.PrintText("012345");
  EXPECT_EQ(Row(screen, 9).substr(74), "012345");
}

TEST(ScreenBufferTest, RuleOfEightyCharactersScrollsNothing) {
  // A full-width text leaves the cursor on column 80 of the same row, with no scroll, even on row
  // 24.
  for (int row : {2, 22, 24}) {
    ScreenBuffer screen = Lettered();
    screen.LocateCursor(row, 1);
    screen.PrintText(std::string(80, '\xCD'));
    EXPECT_EQ(Row(screen, row), std::string(80, '\xCD'));
    EXPECT_EQ(Row(screen, 1), Padded(std::string(10, 'A'))) << "scrolled at row " << row;
    EXPECT_EQ(screen.Cursor().row, row);
    EXPECT_EQ(screen.Cursor().column, 80);
  }
  // The wrap waits for the next character.
  ScreenBuffer screen;
  screen.LocateCursor(22, 1);
  screen.PrintText(std::string(80, '='));
  // Only the next character moves down to row 23.
  screen.PrintText("x");
  EXPECT_EQ(Row(screen, 23), Padded("x"));
}

TEST(ScreenBufferTest, LongUpdatingMessageScrollsRowsOneToTwentyFourOnly) {
  // 52 characters from column 30 would end at column 81; row 24 scrolls rows 1 to 24 up, the
  // message goes on the new row 24, and row 25 keeps its "Y".
  const std::string message = "Updating " + std::string(43, 'N');  // 52 characters
  ScreenBuffer screen = Lettered();
  screen.SetColours(15, 1);
  screen.LocateCursor(24, 30);
  screen.PrintText(message);
  EXPECT_EQ(Row(screen, 1), Padded(std::string(10, 'B')));
  EXPECT_EQ(Row(screen, 23), Padded(std::string(10, 'X')));
  EXPECT_EQ(Row(screen, 24), Padded(message));
  EXPECT_EQ(Row(screen, 25), Padded(std::string(10, 'Y')));
  EXPECT_EQ(screen.At(24, 80).background, 1) << "new row blanked in the current colours";

  // 51 characters still fit behind column 30.
  ScreenBuffer fits = Lettered();
  fits.LocateCursor(24, 30);
  // 51 characters end exactly at column 80, so nothing scrolls.
  fits.PrintText(message.substr(0, 51));
  EXPECT_EQ(Row(fits, 1), Padded(std::string(10, 'A')));
  EXPECT_EQ(Row(fits, 24).substr(29), message.substr(0, 51));
}

TEST(ScreenBufferTest, RowTwentyFiveNeverScrolls) {
  ScreenBuffer screen = Lettered();
  screen.LocateCursor(24, 1);
  // PrintLine overwrites the first four 'X's of row 24 and then scrolls rows 1 to 24, so that text
  // moves to row 23 and row 24 is blank.
  screen.PrintLine("last");
  EXPECT_EQ(Row(screen, 23), Padded("last" + std::string(6, 'X')));
  EXPECT_EQ(Row(screen, 24), Padded(""));
  EXPECT_EQ(Row(screen, 25), Padded(std::string(10, 'Y')));

  screen.LocateCursor(25, 1);
  // Row 25 takes 80 of the 85 characters without scrolling; the last five land on row 24.
  screen.PrintText(std::string(85, 'z'));
  EXPECT_EQ(Row(screen, 25), std::string(80, 'z'));
  EXPECT_EQ(Row(screen, 24), Padded("zzzzz"));
}

TEST(ScreenBufferTest, ClearScreenAndColours) {
  ScreenBuffer screen;
  screen.SetColours(30, 12);
  screen.ClearScreen();
  // Foreground 30 is stored as it is, but background 12 is stored as 4.
  EXPECT_EQ(screen.At(25, 80), (Cell{' ', 30, 4}));
  EXPECT_EQ(screen.Cursor().row, 1);
  EXPECT_EQ(screen.Cursor().column, 1);
  // Bytes are stored as they are, control characters included.
  screen.PrintText(std::string("\r\n\a\0\x1b", 5));
  EXPECT_EQ(Row(screen, 1).substr(0, 5), std::string("\r\n\a\0\x1b", 5));
  EXPECT_EQ(screen.Cursor().column, 6);
}

TEST(ScreenBufferTest, CursorKeepsWhatIsNotGiven) {
  ScreenBuffer screen;
  EXPECT_FALSE(screen.Cursor().visible);
  screen.LocateCursor(5, 6, 1, 4, 7);
  // Null row and column with visibility 0 hide the cursor and keep its position and scan lines.
  screen.LocateCursor(std::nullopt, std::nullopt, 0);
  EXPECT_EQ(screen.Cursor(), (CursorState{5, 6, false, 4, 7}));
  screen.LocateCursor(8, 9);
  EXPECT_EQ(screen.Cursor(), (CursorState{8, 9, false, 4, 7}));
}

TEST(ScreenBufferTest, BeepsAreCountedUntilTaken) {
  ScreenBuffer screen;
  screen.Beep();
  screen.Beep();
  // TakeBells returns the count and resets it, so a second call gives 0.
  EXPECT_EQ(screen.TakeBells(), 2);
  EXPECT_EQ(screen.TakeBells(), 0);
}

TEST(ScreenBufferTest, ArgumentsOutOfRangeAreIllegalFunctionCalls) {
  const struct {
    const char* name;
    // The lambdas capture nothing, so each converts to a plain function pointer.
    void (*call)(ScreenBuffer&);
    FailingPlace place;
  } kCases[] = {
      {"foreground 32", [](ScreenBuffer& s) { s.SetColours(32, 0); }, kPlaceSetColours},
      {"foreground -1", [](ScreenBuffer& s) { s.SetColours(-1, 0); }, kPlaceSetColours},
      {"background 16", [](ScreenBuffer& s) { s.SetColours(0, 16); }, kPlaceSetColours},
      {"row 0", [](ScreenBuffer& s) { s.LocateCursor(0, 1); }, kPlaceLocateCursor},
      {"row 26", [](ScreenBuffer& s) { s.LocateCursor(26, 1); }, kPlaceLocateCursor},
      {"column 0", [](ScreenBuffer& s) { s.LocateCursor(1, 0); }, kPlaceLocateCursor},
      {"column 81", [](ScreenBuffer& s) { s.LocateCursor(std::nullopt, 81); }, kPlaceLocateCursor},
      {"visible 2", [](ScreenBuffer& s) { s.LocateCursor(1, 1, 2); }, kPlaceLocateCursor},
      {"start line 32", [](ScreenBuffer& s) { s.LocateCursor(1, 1, 1, 32, 7); },
       kPlaceLocateCursor},
      {"stop line 32", [](ScreenBuffer& s) { s.LocateCursor(1, 1, 1, 0, 32); }, kPlaceLocateCursor},
      {"stop line without start line",
       [](ScreenBuffer& s) { s.LocateCursor(1, 1, 1, std::nullopt, 7); }, kPlaceLocateCursor},
      {"cell outside", [](ScreenBuffer& s) { s.At(26, 1); }, kPlaceScreenRead},
  };
  // Each case begins on a fresh buffer with the cursor at 4,4; it must raise an illegal function
  // call at its place, and the cursor row must still be 4 afterwards.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ScreenBuffer screen;
    screen.LocateCursor(4, 4);
    try {
      c.call(screen);
      ADD_FAILURE() << "no failure";
    } catch (const FatalErrorRaised& raised) {
      EXPECT_EQ(raised.number, kIllegalFunctionCall);
      EXPECT_EQ(raised.place, c.place);
      EXPECT_EQ(ErrorMessage(raised.number), "Illegal function call");
    }
    EXPECT_EQ(screen.Cursor().row, 4) << "nothing changed";
  }
}

}  // namespace
}  // namespace dezaridu
