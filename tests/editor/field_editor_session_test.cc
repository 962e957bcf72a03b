// A whole call of the editor: set-up, what each command redraws, the two endings and the
// clipboard that outlives a call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/field_editor.h"
#include "editor_harness.h"

namespace dezaridu {
namespace {

using namespace std::string_literals;

TEST(FieldEditorSetUp, FitsEveryTextAndDrawsOnlyTheFields) {
  FieldTable fields = SmallTable();
  fields[0].text = "ABCDEFG";  // cut
  fields[1].text = "";         // filled
  fields[3].text = "abcdef";   // exact
  const EditorRun run = Play(fields, {kEsc});
  EXPECT_EQ(run.fields[0].text, "ABCDE");
  EXPECT_EQ(run.fields[1].text, "   ");
  EXPECT_EQ(run.fields[2].text, "-1.5");
  EXPECT_EQ(run.fields[3].text, "abcdef");
  ExpectFieldsShowTexts(run);
  // The cells beside a field keep the colours they had.
  for (const int column : {2, 8}) {
    EXPECT_EQ(run.screen.At(2, column), (Cell{' ', 15, 1})) << column;
  }
  EXPECT_EQ(run.screen.At(25, 74), (Cell{' ', 15, 1}));
  EXPECT_EQ(run.screen.RowText(1), std::string(80, ' '));
  // The first key is read in field 1's first column, overwrite shape.
  EXPECT_EQ(run.cursors[0], (CursorState{2, 3, true, 6, 7}));
}

TEST(FieldEditorSetUp, CutCharactersAreGoneForGood) {
  FieldTable fields = SmallTable();
  fields[0].text = "ABCDEFG";
  const EditorRun run = Play(fields, {kIns, kDel, kCtrlF10});
  EXPECT_EQ(run.fields[0].text, "BCDE");
}

TEST(FieldEditorRedisplay, OverwriteWritesOneCellOtherChangesWriteTheField) {
  // Just before the last key a stray mark goes into field 1's last cell; a command that
  // writes the field covers it, the others leave it.
  struct {
    const char* name;
    std::vector<std::string> keys;
    bool markStays;
  } kCases[] = {
      {"overwrite typing", {"x"}, true}, {"cursor move", {kRight}, true},
      {"copy", {kCtrlF4}, true},         {"insert typing", {kIns, "x"}, false},
      {"delete", {kDel}, false},         {"backspace", {kRight, kBackspace}, false},
      {"clear field", {kCtrlF3}, false}, {"paste", {kCtrlF4, kCtrlF5}, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::size_t markBefore = c.keys.size() - 1;
    std::vector<std::string> keys = c.keys;
    keys.push_back(kEsc);
    const EditorRun run =
        Play(SmallTable(), keys, {}, [&](std::size_t index, ScreenBuffer& screen) {
          if (index != markBefore) return;
          const CursorState cursor = screen.Cursor();
          screen.SetColours(2, 3);
          screen.LocateCursor(2, 7);
          screen.PrintText("#");
          screen.SetColours(kFieldColours.foreground, kFieldColours.background);
          screen.LocateCursor(cursor.row, cursor.column);
        });
    const Cell& last = run.screen.At(2, 7);
    if (c.markStays) {
      EXPECT_EQ(last, (Cell{'#', 2, 3}));
    } else {
      EXPECT_EQ(last, (Cell{static_cast<std::uint8_t>(run.fields[0].text[4]), 14, 0}));
    }
  }
}

TEST(FieldEditorEnding, EachWayHandsBackItsTexts) {
  const std::string withNuls = " a\0b\0"s;  // field 4, width 6
  struct {
    const char* name;
    std::vector<std::string> keys;
    std::vector<std::string> texts;
    bool cursorShown;
    int bells;
  } kCases[] = {
      {"Esc", {kEsc}, {"ab   ", "12 ", "-1.5", " a\0b\0 "s}, true, 0},
      {"Esc after Esc on the locked field",
       {kDown, kDown, kEsc, kUp, kEsc},
       {"ab   ", "12 ", "-1.5", " a\0b\0 "s},
       true,
       1},
      {"Ctrl-F10 on first field", {kCtrlF10}, {"ab", "12", "-1.5", " a b"}, false, 0},
      {"Ctrl-F10 on locked field",
       {kDown, kDown, kCtrlF10},
       {"ab", "12", "-1.5", " a b"},
       false,
       0},
      {"Enter on last field", {kPgDn, kEnter}, {"ab", "12", "-1.5", " a b"}, false, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    FieldTable fields = SmallTable();
    fields[0].text = "ab";
    fields[3].text = withNuls;
    std::vector<std::string> keys = c.keys;
    keys.push_back("z");  // never read: editing has ended
    const EditorRun run = Play(fields, keys);
    std::vector<std::string> texts;
    for (const FormField& field : run.fields) texts.push_back(field.text);
    EXPECT_EQ(texts, c.texts);
    EXPECT_EQ(run.keysRead, c.keys.size());
    EXPECT_EQ(run.bells, c.bells);
    // The cursor is left (shown or hidden) where the last key was read, in its shape.
    CursorState expected = run.cursors.back();
    expected.visible = c.cursorShown;
    EXPECT_EQ(run.screen.Cursor(), expected);
    EXPECT_EQ(run.screen.Colours().foreground, kFieldColours.foreground);
    EXPECT_EQ(run.screen.Colours().background, kFieldColours.background);
  }
}

TEST(FieldEditorEnding, EscOnTheLockedFieldBeepsAndEditingGoesOn) {
  const EditorRun run = Play(SmallTable(), {kDown, kDown, kEsc, "7", kUp, kEsc});
  EXPECT_EQ(run.bells, 1);
  EXPECT_EQ(run.fields[2].text, "71.5");
  EXPECT_EQ(run.state.currentField, 2);
}

TEST(FieldEditorClipboard, PasteFitsTheCopiedTextToTheField) {
  struct {
    const char* name;
    std::vector<std::string> keys;  // Esc follows
    int field;
    std::string text;
    int column;
  } kCases[] = {
      {"same width", {kCtrlF4, kCtrlF3, kRight, kCtrlF5}, 1, "ABCDE", 4},
      {"shorter clipboard filled", {kCtrlF4, kPgDn, kRight, kCtrlF5}, 4, "ABCDE ", 76},
      {"longer clipboard cut", {kPgDn, kCtrlF4, kPgUp, kRight, kCtrlF5}, 1, "abcde", 4},
      {"copy keeps trailing blanks", {kDown, kCtrlF4, kPgDn, kCtrlF5}, 4, "12    ", 75},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    FieldTable fields = SmallTable();
    fields[3].text = "abcdefgh";
    std::vector<std::string> keys = c.keys;
    keys.push_back(kEsc);
    const EditorRun run = Play(fields, keys);
    EXPECT_EQ(run.fields[c.field - 1].text, c.text);
    EXPECT_EQ(run.state.cursorColumn, c.column);
    ExpectFieldsShowTexts(run);
  }
}

// Pasting a clipboard of another length used to store it unchanged while the field's other
// cells kept their old characters, so the form showed text that was not going to be saved.
TEST(FieldEditorClipboard, PasteOfEmptyClipboardShowsWhatWillBeSaved) {
  const EditorRun escaped = Play(SmallTable(), {kCtrlF5, kEsc});
  EXPECT_EQ(escaped.fields[0].text, "     ");
  ExpectFieldsShowTexts(escaped);

  const EditorRun ended = Play(SmallTable(), {kCtrlF5, kCtrlF10});
  EXPECT_EQ(ended.fields[0].text, "");
  EXPECT_EQ(Shown(ended.screen, ended.fields[0]), "     ");
}

TEST(FieldEditorClipboard, SecondCallStartsInOverwriteModeAndKeepsTheClipboard) {
  const EditorRun first = Play(SmallTable(), {kCtrlF4, kIns, kDown, kRight, kEsc});
  EXPECT_EQ(first.state.clipboard, "ABCDE");
  ASSERT_TRUE(first.state.insertMode);

  FieldTable fields = SmallTable();
  fields[0].text = "vwxyz";
  const EditorRun second = Play(fields, {"q", kPgDn, kCtrlF5, kEsc}, first.state);
  EXPECT_FALSE(second.state.insertMode);
  EXPECT_EQ(second.cursors[0], (CursorState{2, 3, true, 6, 7}));
  EXPECT_EQ(second.fields[0].text, "qwxyz");
  EXPECT_EQ(second.fields[3].text, "ABCDE ");
  EXPECT_EQ(second.state.clipboard, "ABCDE");
}

}  // namespace
}  // namespace dezaridu
