// The keys inside one field and between fields, and the characters each kind takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/field_editor.h"
#include "editor_harness.h"

namespace dezaridu {
namespace {

using namespace std::string_literals;

// Field 1 of the small table: width 5, columns 3 to 7.
TEST(FieldEditorKeys, EditAndMoveWithinAField) {
  // Each case starts field 1 (width 5, columns 3-7) with `start`, plays `keys` then Esc, and
  // checks the full-width text, the final column and the bells. Example, "Backspace past first
  // column": two Rights put the cursor at column 5 on 'C'. Backspace removes 'B' at column 4 and
  // shifts the rest left, giving "ACDE " with the cursor at 4. The "s literals keep the NUL bytes
  // inside the strings.
  struct {
    const char* name;
    std::string start;
    std::vector<std::string> keys;  // Esc follows
    std::string text;               // as handed back by Esc: full width
    int column;
    int bells;
  } kCases[] = {
      {"overwrite first column", "ABCDE", {"x"}, "xBCDE", 4, 0},
      {"overwrite middle", "ABCDE", {kRight, kRight, "x"}, "ABxDE", 6, 0},
      {"overwrite last column stays there", "ABCDE", {kCtrlEnd, "x", "y"}, "ABCDy", 7, 0},
      {"insert first column", "ABCDE", {kIns, "x"}, "xABCD", 4, 0},
      {"insert middle", "ABCDE", {kIns, kRight, kRight, "x"}, "ABxCD", 6, 0},
      {"insert last column stays there", "ABCDE", {kIns, kCtrlEnd, "x", "y"}, "ABCDy", 7, 0},
      {"capital H is typed, not Up", "ABCDE", {"H"}, "HBCDE", 4, 0},
      {"small a is typed, not copied", "ABCDE", {"a"}, "aBCDE", 4, 0},
      {"a letter of code page 437 from 128 up is typed",
       "ABCDE",
       {"\x82", "\xc8"},
       "\x82\xc8"
       "CDE",
       5,
       0},
      {"Backspace in first column", "ABCDE", {kBackspace}, "ABCDE", 3, 0},
      {"Backspace past first column", "ABCDE", {kRight, kRight, kBackspace}, "ACDE ", 4, 0},
      {"Backspace in last column", "ABCDE", {kCtrlEnd, kBackspace}, "ABCE ", 6, 0},
      {"Del in middle", "ABCDE", {kRight, kDel}, "ACDE ", 4, 0},
      {"Del in last column", "ABCDE", {kCtrlEnd, kDel}, "ABCD ", 7, 0},
      {"Left in first column", "ABCDE", {kLeft}, "ABCDE", 3, 0},
      {"Right in last column", "ABCDE", {kCtrlEnd, kRight}, "ABCDE", 7, 0},
      {"Ctrl-D right, Ctrl-S left", "ABCDE", {kCtrlD, kCtrlD, kCtrlS}, "ABCDE", 4, 0},
      {"Alt-R left as Ctrl-S", "ABCDE", {kRight, kRight, kAltR}, "ABCDE", 4, 0},
      {"Ctrl-End, Ctrl-Home", "ABCDE", {kCtrlEnd, kCtrlHome}, "ABCDE", 3, 0},
      {"clear field", "ABCDE", {kRight, kRight, kCtrlF3}, "     ", 3, 0},
      {"End on blank", "", {kEnd}, "     ", 7, 0},
      {"Home on blank", "", {kCtrlEnd, kHome}, "     ", 3, 0},
      {"End on full", "ABCDE", {kEnd}, "ABCDE", 7, 0},
      {"Home on full", "ABCDE", {kCtrlEnd, kHome}, "ABCDE", 3, 0},
      {"End on padded", "ab", {kEnd}, "ab   ", 5, 0},
      {"Home on padded", "  ab", {kHome}, "  ab ", 5, 0},
      {"End after leading blanks", "  ab", {kEnd}, "  ab ", 7, 0},
      {"End counts NUL as non-blank", "ab\0"s, {kEnd}, "ab\0  "s, 6, 0},
      {"Home counts NUL as non-blank", " \0ab"s, {kEnd, kHome}, " \0ab "s, 4, 0},
      {"unknown keys",
       "ABCDE",
       {kRight, "\t", Nul(59), "\x7f", Nul(30), Nul(27), Nul(0), "\0"s, Nul(200)},
       "ABCDE",
       4,
       0},
  };
  // A fresh table per case keeps cases independent. keysRead equal to keys.size() shows that Esc
  // was the last key read and ended the call. cursors.back() is the cursor recorded just before
  // Esc, so it checks that the screen agrees with state.cursorColumn.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    FieldTable fields = SmallTable();
    fields[0].text = c.start;
    std::vector<std::string> keys = c.keys;
    keys.push_back(kEsc);
    const EditorRun run = Play(fields, keys);
    EXPECT_EQ(run.keysRead, keys.size());
    EXPECT_EQ(run.fields[0].text, c.text);
    EXPECT_EQ(run.state.currentField, 1);
    EXPECT_EQ(run.state.cursorColumn, c.column);
    EXPECT_EQ(run.cursors.back().column, c.column);
    EXPECT_EQ(run.bells, c.bells);
    ExpectFieldsShowTexts(run);
  }
}

// The column after any move is the target field's first column (3, 10 or 75). In "Down on last"
// the field does not change, yet the two Rights are undone and the cursor returns to 75.
TEST(FieldEditorKeys, MoveBetweenFields) {
  struct {
    const char* name;
    std::vector<std::string> keys;  // Ctrl-F10 follows
    int field;
    int column;
  } kCases[] = {
      {"Down", {kRight, kDown}, 2, 10},
      {"Ctrl-X as Down", {kCtrlX}, 2, 10},
      {"Alt-O as Down", {kAltO}, 2, 10},
      {"Enter as Down", {kRight, kEnter}, 2, 10},
      {"Enter on second-to-last", {kPgDn, kUp, kEnter}, 4, 75},
      {"Down on last", {kPgDn, kRight, kRight, kDown}, 4, 75},
      {"Ctrl-X on last", {kPgDn, kRight, kCtrlX}, 4, 75},
      {"Up", {kDown, kRight, kUp}, 1, 3},
      {"Ctrl-E as Up", {kDown, kCtrlE}, 1, 3},
      {"Up on first", {kRight, kRight, kUp}, 1, 3},
      {"Ctrl-E on first", {kRight, kCtrlE}, 1, 3},
      {"PgDn", {kPgDn}, 4, 75},
      {"PgDn on last", {kPgDn, kRight, kPgDn}, 4, 75},
      {"PgUp", {kPgDn, kRight, kPgUp}, 1, 3},
      {"PgUp on first", {kRight, kPgUp}, 1, 3},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> keys = c.keys;
    keys.push_back(kCtrlF10);
    const EditorRun run = Play(SmallTable(), keys);
    EXPECT_EQ(run.keysRead, keys.size());
    EXPECT_EQ(run.state.currentField, c.field);
    EXPECT_EQ(run.state.cursorColumn, c.column);
    // The row is checked against the target field, so the cursor moved to the right screen row,
    // not just the right column.
    EXPECT_EQ(run.cursors.back().row, run.fields[c.field - 1].row);
    EXPECT_EQ(run.cursors.back().column, c.column);
    // Moves stopped at the first or last field still beep zero times.
    EXPECT_EQ(run.bells, 0);
  }
}

// Field 2 (Digits) and field 3 (SignedNumber) each start empty. A taken character moves the cursor
// one column with no bell. A refused one rings once, leaves the cursor and leaves the cell blank.
// '\x82' is refused by both, though AnyText takes it in the first test.
TEST(FieldEditorKeys, KindsTakeTheirCharactersAndBeepAtOthers) {
  struct {
    char typed;
    bool digitsTakes;
    bool signedTakes;
  } kCases[] = {
      {'0', true, true},   {'9', true, true},   {' ', true, true},      {'-', false, true},
      {'.', false, true},  {'+', false, false}, {'x', false, false},    {',', false, false},
      {'/', false, false}, {':', false, false}, {'\x82', false, false},
  };
  for (const auto& c : kCases) {
    // Field 2 is Digits, field 3 SignedNumber.
    for (const int field : {2, 3}) {
      SCOPED_TRACE(std::string("'") + c.typed + "' in field " + std::to_string(field));
      const bool takes = field == 2 ? c.digitsTakes : c.signedTakes;
      FieldTable fields = SmallTable();
      fields[field - 1].text = "";
      // One Down reaches field 2, two reach field 3.
      std::vector<std::string> keys(field - 1, kDown);
      keys.push_back(std::string(1, c.typed));
      keys.push_back(kCtrlF10);
      const EditorRun run = Play(fields, keys);
      const FormField& edited = run.fields[field - 1];
      EXPECT_EQ(run.bells, takes ? 0 : 1);
      EXPECT_EQ(run.state.cursorColumn, edited.column + (takes ? 1 : 0));
      // A taken space still reads back as empty text after Ctrl-F10, unlike the full-width text
      // Esc hands back in EditAndMoveWithinAField.
      EXPECT_EQ(edited.text, takes && c.typed != ' ' ? std::string(1, c.typed) : "");
      EXPECT_EQ(Shown(run.screen, edited)[0], takes ? c.typed : ' ');
    }
  }
}

TEST(FieldEditorKeys, UnknownKindTakesEveryCharacter) {
  FieldTable fields = SmallTable();
  // 7 matches none of the kinds in the small table; overwriting "ABCDE" at its first two columns
  // gives "+xCDE" with no bell.
  fields[0].kind = 7;
  const EditorRun run = Play(fields, {"+", "x", kEsc});
  EXPECT_EQ(run.fields[0].text, "+xCDE");
  EXPECT_EQ(run.bells, 0);
}

TEST(FieldEditorKeys, InsShowsItsShapeFromTheNextKeyAndTogglesBack) {
  const EditorRun once = Play(SmallTable(), {kIns, kEsc});
  EXPECT_TRUE(once.state.insertMode);
  EXPECT_EQ(once.cursors[0].startLine, 6);
  EXPECT_EQ(once.cursors[1].startLine, 4);
  EXPECT_EQ(once.cursors[1].stopLine, 7);

  const EditorRun twice = Play(SmallTable(), {kIns, kIns, "x", kEsc});
  EXPECT_FALSE(twice.state.insertMode);
  EXPECT_EQ(twice.cursors[2].startLine, 6);
  EXPECT_EQ(twice.cursors[2].stopLine, 7);
  EXPECT_EQ(twice.fields[0].text, "xBCDE");
}

// The last field ends in column 80 of row 25: writing there must neither wrap nor scroll.
TEST(FieldEditorKeys, TypingInTheLastCellOfTheScreenScrollsNothing) {
  // Field 4 is columns 75-80 of row 25. Overwrite at column 80 keeps the cursor there, so "y"
  // replaces "x". Insert at 75 pushes the text right and drops what passes column 80.
  struct {
    const char* name;
    std::vector<std::string> keys;
    std::string text;
  } kCases[] = {
      {"overwrite", {kPgDn, kCtrlEnd, "x", "y", kEsc}, "ab   y"},
      {"insert", {kPgDn, kIns, "x", "y", kEsc}, "xyab  "},
      {"delete", {kPgDn, kDel, kEsc}, "b     "},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const EditorRun run = Play(SmallTable(), c.keys);
    EXPECT_EQ(run.fields[3].text, c.text);
    ExpectFieldsShowTexts(run);
    // A wrap or scroll from the last cell would move row 25's text into row 24 and field 1's row 2
    // into row 1, so both rows must stay blank.
    EXPECT_EQ(run.screen.RowText(24), std::string(80, ' '));
    EXPECT_EQ(run.screen.RowText(1), std::string(80, ' '));
  }
}

}  // namespace
}  // namespace dezaridu
