// Terminals that cannot show the form: one too small for it, where a notice stands in for
// the form until the window grows, and one that cannot move its cursor at all.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "e2e/form_screen.h"
#include "e2e/pty_session.h"
#include "e2e/virtual_terminal.h"
#include "scratch_dir.h"

namespace dezaridu::e2e {
namespace {

TEST(TerminalSizeTest, SmallWindowShowsTheSizesAndTheFormComesBackWhole) {
  ScratchDir dir;
  SessionOptions options = EditorOptions(dir);
  options.rows = 20;
  options.columns = 60;
  PtySession session(options);
  const std::string notice = "The form needs a window of 80x25; this one is 60x20.";
  ASSERT_TRUE(session.WaitFor([&](const VirtualTerminal& t) { return t.RowText(1) == notice; }))
      << session.Dump();
  ASSERT_TRUE(session.WaitUntilBlocked()) << session.Dump();
  EXPECT_FALSE(session.Screen().Cursor().visible);

  // Keys act unseen: to the last field, and a letter typed there.
  session.SendKeys(std::string(keys::kPgDn) + "x");
  ASSERT_TRUE(session.WaitFor([&](const VirtualTerminal&) { return session.QueuedInput() == 0; }));
  ASSERT_TRUE(session.WaitUntilBlocked()) << session.Dump();
  EXPECT_EQ(session.Screen().RowText(1), notice);

  session.Resize(25, 80);
  const FieldPlace last = kFields[kFieldCount - 1];
  ASSERT_TRUE(session.WaitFor(CursorAt(last.row, last.column + 1))) << session.Dump();
  std::vector<std::string> texts(kFieldCount);
  texts.back() = "x";
  EXPECT_TRUE(ScreenMatches(session.Screen(), ExpectedForm(texts)));
}

// A window that shrinks while editing (SIGWINCH) gets the notice; grown back, the form
// returns whole with what was typed, and a larger window shows it too.
TEST(TerminalSizeTest, ResizeWhileEditingRedrawsTheNoticeThenTheForm) {
  ScratchDir dir;
  PtySession session(EditorOptions(dir));
  ASSERT_TRUE(session.WaitFor(EditingBegun)) << session.Dump();
  session.SendKeys("AB");
  ASSERT_TRUE(session.WaitFor(CursorAt(kFields[0].row, kFields[0].column + 2))) << session.Dump();

  session.Resize(24, 80);
  const std::string notice = "The form needs a window of 80x25; this one is 80x24.";
  ASSERT_TRUE(session.WaitFor([&](const VirtualTerminal& t) { return t.RowText(1) == notice; }))
      << session.Dump();

  for (const auto& [rows, columns] : {std::pair{25, 80}, std::pair{30, 100}}) {
    SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
    session.Resize(rows, columns);
    ASSERT_TRUE(session.WaitFor([&](const VirtualTerminal& t) { return t.RowText(1) != notice; }))
        << session.Dump();
    ASSERT_TRUE(session.WaitFor(CursorAt(kFields[0].row, kFields[0].column + 2))) << session.Dump();
    ASSERT_TRUE(session.WaitUntilBlocked()) << session.Dump();
    EXPECT_TRUE(ScreenMatches(session.Screen(), ExpectedForm({"AB"})));
  }
}

TEST(TerminalSizeTest, DumbTerminalEndsAtOnceWithAReport) {
  ScratchDir dir;
  SessionOptions options = EditorOptions(dir);
  options.term = "dumb";
  PtySession session(options);
  const auto status = session.WaitForExit();
  ASSERT_TRUE(status) << session.Dump();
  EXPECT_EQ(status->Describe(), "exit 1");
  EXPECT_EQ(session.Screen().RowText(2), "This terminal (TERM=dumb) cannot show the form");
  EXPECT_EQ(session.Output().find('\x1b'), std::string::npos) << "no control sequence sent";
  EXPECT_FALSE(dir.Read("MG.CFG"));
  EXPECT_FALSE(dir.Read("MG.TXT"));
}

}  // namespace
}  // namespace dezaridu::e2e
