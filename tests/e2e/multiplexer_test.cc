// The editor inside tmux and inside GNU screen, as many sysops run it on a BBS host: keys in
// the forms each multiplexer hands to its window, the screen read back from the multiplexer
// itself (tmux's capture-pane, screen's hardcopy), and the saved files checked byte for byte.
// Both multiplexers must be installed (scripts/test installs them): a missing one fails.
#include "e2e/multiplexer.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <string>
#include <vector>

#include "app/form_fields.h"
#include "e2e/process_runner.h"
#include "e2e/screen_window.h"
#include "e2e/tmux_window.h"
#include "e2e/virtual_terminal.h"
#include "scratch_dir.h"
#include "vocabulary.h"

namespace dezaridu::e2e {
namespace {

constexpr int kScreenBlue = 1;
constexpr int kBrightWhite = 15;
constexpr int kYellow = 14;
constexpr int kBlack = 0;

const std::string kTitleRow =
    "    Marrowgate Configuration File Editor v1.1 - for Marrowgate version 5.4+";

const std::string kConfigFile =
    "C:\\BBS\\DOORS\\MG.DAT\r\nRiverside BBS\r\nJohn\r\nDoe\r\n5\r\n100\r\nBANKRUPT\r\n";
const std::vector<std::string> kComments = {
    "You beat the house!", "A fine hand.", "The deck loves you.", "Winner!",
    "Drinks are on you.",  "Busted.",      "The joker bites.",    "Try again tomorrow.",
    "Out of luck.",        "Too bad.",
};

std::string Joined(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// Fields 1-17 of the form.
constexpr const auto& kFields = kFormLayout;

// A few keys of each kind, and where the cursor stands and what a field shows after them.
struct Step {
  const char* what;
  std::vector<Key> keys;
  int cursorRow, cursorColumn;
  int field = 0;  // a field whose cells must show `text` (0: none)
  std::string text = {};
  bool bell = false;  // the editor must have beeped
};

const std::vector<Step>& EditingSteps() {
  static const std::vector<Step> steps = {
      {"Down moves to the next field", {kDown}, 4, 35, 2, "Riverside BBS"},
      {"End goes just past the text", {kEnd}, 4, 48},
      {"Backspace removes the character left", {kBackspace}, 4, 47, 2, "Riverside BB"},
      {"typing overwrites and moves on", {Typed("S!")}, 4, 49, 2, "Riverside BBS!"},
      {"Home goes to the first character", {kHome}, 4, 35},
      {"Right and Left move in the field", {kRight, kRight, kRight, kLeft}, 4, 37},
      {"Del pulls the rest left", {kDel}, 4, 37, 2, "Rierside BBS!"},
      {"Ins makes typing insert, Ins again overwrite",
       {kIns, Typed("v"), kIns, Typed("E")},
       4,
       39,
       2,
       "RivErside BBS!"},
      {"Left, then typing over", {kLeft, Typed("e")}, 4, 39, 2, "Riverside BBS!"},
      {"Ctrl-End goes to the field's last column", {kCtrlEnd}, 4, 74},
      {"Ctrl-Home goes to its first column", {kCtrlHome}, 4, 35},
      {"Ctrl-F4 copies, Ctrl-F5 pastes in the field above",
       {kCtrlF4, kUp, kCtrlF5},
       3,
       35,
       1,
       "Riverside BBS!"},
      {"Alt-O moves on a field", {kAltO, kAltO}, 5, 35, 3, "John"},
      {"Ctrl-F3 clears the field", {kCtrlF3}, 5, 35, 3, ""},
      {"typing fills the cleared field", {Typed("Ann")}, 5, 38, 3, "Ann"},
      {"Esc in the last name only beeps", {kDown, kEsc}, 6, 35, 4, "Doe", true},
      {"editing goes on after Esc", {kEnd, Typed("-Smith")}, 6, 44, 4, "Doe-Smith"},
      {"Alt-R moves left", {kAltR}, 6, 43},
      {"PgDn goes to the last field",
       {kPgDn, Typed("Better luck next time.")},
       21,
       44,
       17,
       "Better luck next time."},
      {"PgUp goes to the first field", {kPgUp}, 3, 35},
  };
  return steps;
}

bool FieldShows(const Snapshot& s, int field, const std::string& text) {
  const FieldLayout& place = kFields[field - 1];
  return s.Cells(place.row, place.column, place.width) == Padded(text, place.width);
}

// Screen colours around the labels, field colours in the fields, as the multiplexer shows
// them. Only cells that hold a character: a capture leaves out the blanks that end a row.
void ExpectFormColours(const VirtualTerminal& t) {
  struct {
    int row, column, foreground, background;
  } kCells[] = {
      {1, 5, kBrightWhite, kScreenBlue},
      {2, 80, kBrightWhite, kScreenBlue},
      {3, 2, kBrightWhite, kScreenBlue},
      {3, 35, kYellow, kBlack},
      {4, 35, kYellow, kBlack},
      {12, 22, kYellow, kBlack},
      {23, 25, kBrightWhite, kScreenBlue},
      {8, 40, kBrightWhite, kScreenBlue},
  };
  for (const auto& c : kCells) {
    ScreenCell cell = t.CellAt(c.row, c.column);
    EXPECT_EQ(cell.foreground, c.foreground) << c.row << "," << c.column << "\n" << t.Dump();
    EXPECT_EQ(cell.background, c.background) << c.row << "," << c.column;
  }
  // The blank between a label and its field is blue too.
  EXPECT_EQ(t.CellAt(3, 30).background, kScreenBlue);
}

// Runs the steps, ends by Ctrl-F10 and checks the screen and both files.
void EditAndSave(Multiplexer& mux, const ScratchDir& game) {
  auto [begun, first] = mux.WaitFor([](const Snapshot& s) {
    return s.rows.size() == 25 && s.rows[0] == kTitleRow && s.cursorRow == 3 &&
           s.cursorColumn == 35 && FieldShows(s, 8, kComments[0]);
  });
  ASSERT_TRUE(begun) << mux.Name() << " shows no form\n" << first.Describe();
  std::string rule;
  for (int i = 0; i < 80; ++i) rule += "\u2550";  // the double line, character 205
  EXPECT_EQ(first.rows[2], " Path/filename of BBS file:       C:\\BBS\\DOORS\\MG.DAT");
  EXPECT_EQ(first.rows[22], "                        Press ARROW KEYS to move cursor");
  EXPECT_FALSE(first.bell);
  const VirtualTerminal& display = mux.Display();
  // screen's hardcopy keeps only the low byte of each character: glyphs are read here.
  EXPECT_EQ(display.RowText(2), rule);
  EXPECT_EQ(display.RowText(22), rule);
  ExpectFormColours(display);

  for (const Step& step : EditingSteps()) {
    SCOPED_TRACE(step.what);
    for (const Key& key : step.keys) mux.Press(key);
    auto [held, seen] = mux.WaitFor([&step](const Snapshot& s) {
      return s.cursorRow == step.cursorRow && s.cursorColumn == step.cursorColumn &&
             (step.field == 0 || FieldShows(s, step.field, step.text)) && (!step.bell || s.bell);
    });
    ASSERT_TRUE(held) << "expected the cursor at " << step.cursorRow << "," << step.cursorColumn
                      << "\n"
                      << seen.Describe();
  }

  mux.Press(kCtrlF10);
  auto [ended, last] = mux.WaitFor([&mux](const Snapshot& s) {
    return mux.ExitStatus().has_value() && s.rows.size() >= 24 &&
           s.rows[23].find("Updating MG.CFG") != std::string::npos;
  });
  ASSERT_TRUE(ended) << "no end after Ctrl-F10\n" << last.Describe();
  EXPECT_EQ(mux.ExitStatus(), "0");
  // The message covers the help text from column 30 on, no further.
  EXPECT_EQ(last.rows[23], std::string(27, ' ') + "PrUpdating MG.CFGediting");
  EXPECT_EQ(last.rows[0], kTitleRow);
  EXPECT_TRUE(FieldShows(last, 1, "Riverside BBS!")) << last.Describe();

  EXPECT_EQ(game.Read("MG.CFG"),
            "Riverside BBS!\r\nRiverside BBS!\r\nAnn\r\nDoe-Smith\r\n5\r\n100\r\nBANKRUPT\r\n");
  std::vector<std::string> comments = kComments;
  comments[9] = "Better luck next time.";
  EXPECT_EQ(game.Read("MG.TXT"), Joined(comments));
}

ScratchDir& GameDir(ScratchDir& dir) {
  dir.Write("MG.CFG", kConfigFile);
  dir.Write("MG.TXT", Joined(kComments));
  return dir;
}

TEST(MultiplexerTest, EditsAndSavesInsideTmux) {
  ScratchDir game;
  TmuxWindow tmux(GameDir(game).Path());
  EditAndSave(tmux, game);
}

TEST(MultiplexerTest, EditsAndSavesInsideGnuScreen) {
  ScratchDir game;
  ScreenWindow screen(GameDir(game).Path());
  EditAndSave(screen, game);
}

// A sysop's xterm around screen: screen knows no Ctrl forms of the editing and function
// keys and must pass the outer terminal's on unchanged.
TEST(MultiplexerTest, GnuScreenPassesOnTheOuterTerminalsCtrlKeys) {
  const struct {
    const char* what;
    std::string bytes;  // as xterm sends them once screen has set application cursor keys
    int cursorRow, cursorColumn;
    int field;
    std::string text;
  } kCases[] = {
      {"Down", "\x1bOB", 4, 35, 2, "Riverside BBS"},
      {"Ctrl-F3", "\x1b[1;5R", 4, 35, 2, ""},
      {"typing", "Lantern", 4, 42, 2, "Lantern"},
      {"Ctrl-End", "\x1b[1;5F", 4, 74, 2, "Lantern"},
      {"Ctrl-Home", "\x1b[1;5H", 4, 35, 2, "Lantern"},
      {"Ctrl-F4, Up, Ctrl-F5", "\x1b[1;5S\x1bOA\x1b[15;5~", 3, 35, 1, "Lantern"},
  };
  ScratchDir game;
  ScreenWindow screen(GameDir(game).Path());
  auto [begun, first] = screen.WaitFor(
      [](const Snapshot& s) { return s.cursorRow == 3 && FieldShows(s, 2, "Riverside BBS"); });
  ASSERT_TRUE(begun) << first.Describe();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    screen.TypeOnTerminal(c.bytes);
    auto [held, seen] = screen.WaitFor([&c](const Snapshot& s) {
      return s.cursorRow == c.cursorRow && s.cursorColumn == c.cursorColumn &&
             FieldShows(s, c.field, c.text);
    });
    ASSERT_TRUE(held) << seen.Describe();
  }
  screen.TypeOnTerminal(kCtrlF10.screenBytes);
  auto [ended, last] =
      screen.WaitFor([&screen](const Snapshot&) { return screen.ExitStatus().has_value(); });
  ASSERT_TRUE(ended) << "no end after Ctrl-F10\n" << last.Describe();
  EXPECT_EQ(screen.ExitStatus(), "0");
  EXPECT_EQ(game.Read("MG.CFG"), "Lantern\r\nLantern\r\nJohn\r\nDoe\r\n5\r\n100\r\nBANKRUPT\r\n");
}

}  // namespace
}  // namespace dezaridu::e2e
