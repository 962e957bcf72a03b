/*
 * Checks the form's static text and colours against a screen buffer, and how BuildFieldTable turns
 * the stored bankrupt setting into its field. DrawForm runs on a buffer first set to the screen
 * colours and cleared, so every cell, written or blank, must still carry foreground 15 on
 * background 1 afterwards.
 */
#include "app/form.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "vocabulary.h"

namespace dezaridu {
namespace {

// Pads expected text out to the full screen width, so each row compares as one whole string.
std::string FullRow(std::string text) { return Padded(std::move(text), kScreenColumns); }

TEST(DrawForm, EveryStaticTextStandsAtItsRowAndColumn) {
  ScreenBuffer screen;
  screen.SetColours(kScreenColours.foreground, kScreenColours.background);
  screen.ClearScreen();
  DrawForm(screen);
  // Rows 2 and 22 are 80 copies of the same rule byte, reaching the last column.
  const std::string rule(80, '\xCD');
  const std::string kRows[kScreenRows] = {
      "",
      rule,
      " Path/filename of BBS file:",
      " BBS Name:",
      " Sysop FIRST name:",
      " Sysop LAST name:",
      " Number Plays Per Day:",
      " Probability of Joker in Deck:         (100=1 Joker/200=2 Jokers, etc)",
      " B)ANKRUPT or N)OBANKRUPT:             BANKRUPT=lose all if Joker hit",
      "",
      "",
      " Winning Comment #1:",
      " Winning Comment #2:",
      " Winning Comment #3:",
      " Winning Comment #4:",
      " Winning Comment #5:",
      " Loss Comment #1:",
      " Loss Comment #2:",
      " Loss Comment #3:",
      " Loss Comment #4:",
      " Loss Comment #5:",
      rule,
      "                        Press ARROW KEYS to move cursor",
      "                           Press ESC to end editing",
      "",
  };
  for (int row = 1; row <= kScreenRows; ++row) {
    EXPECT_EQ(screen.RowText(row), FullRow(kRows[row - 1])) << "row " << row;
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell& cell = screen.At(row, column);
      // ASSERT stops at the first wrong cell instead of reporting up to 2000 failures.
      ASSERT_EQ(cell.foreground, 15) << row << "," << column;
      ASSERT_EQ(cell.background, 1) << row << "," << column;
    }
  }
  // Drawing the rule of row 22 ends with the cursor after column 80 and scrolls nothing.
  EXPECT_EQ(screen.RowText(1), FullRow(""));
}

// Field 6 keeps only the first byte of the stored mode, whatever the text, and an empty setting
// gives an empty field.
TEST(BuildFieldTable, BankruptFieldTakesTheFirstCharacterOnly) {
  struct {
    const char* stored;
    const char* field;
  } kCases[] = {{"BANKRUPT", "B"}, {"NOBANKRUPT", "N"}, {"xyz", "x"}, {"", ""}};
  for (const auto& c : kCases) {
    SettingsRecord record;
    record.bankruptMode = c.stored;
    EXPECT_EQ(BuildFieldTable(record)[6].text, c.field) << c.stored;
  }
}

}  // namespace
}  // namespace dezaridu
