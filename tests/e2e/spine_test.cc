// The program's spine, driven whole in an 80x25 pseudo-terminal: the usage text, the
// title, the "Updating " message, the fatal report and its key wait, and the terminal
// handed back as it was found on every way out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <regex>
#include <string>
#include <vector>

#include "e2e/form_screen.h"
#include "e2e/hand_back_check.h"
#include "e2e/program_under_test.h"
#include "e2e/pty_session.h"
#include "e2e/virtual_terminal.h"
#include "scratch_dir.h"

namespace dezaridu::e2e {
namespace {

const std::string kTitle =
    "Marrowgate Configuration File Editor v1.1 - for Marrowgate version 5.4+";
const std::string kTitleRow = "    " + kTitle;
const std::string kHitAnyKey = "Hit any key to return to system";
const std::regex kBadFileNameReport(
    "Bad file name in module DEZARIDU at address [0-9A-F]{4}:[0-9A-F]{4}");
constexpr int kScreenBlue = 1;
constexpr int kBrightWhite = 15;
constexpr int kYellow = 14;
constexpr int kBlack = 0;

// The 1-based row holding the fatal report line, or 0.
int ReportRow(const VirtualTerminal& t) {
  for (int row = 1; row <= t.Rows(); ++row) {
    if (std::regex_match(t.RowText(row), kBadFileNameReport)) return row;
  }
  return 0;
}

bool PromptShown(const VirtualTerminal& t) { return t.FindRow(kHitAnyKey) != 0; }

// What a shell finds after the run: its modes as they were, the cursor shown in its
// default shape at the start of a line, no colour or blink left in force.
testing::AssertionResult HandedBack(const PtySession& session) {
  testing::AssertionResult result = testing::AssertionSuccess();
  auto fail = [&](const std::string& what) {
    if (result) result = testing::AssertionFailure();
    result << what << "\n";
  };
  if (!session.ModesAtExit()) {
    fail("the program has not ended");
    return result;
  }
  std::string before = DescribeModes(session.ModesAtStart());
  std::string after = DescribeModes(*session.ModesAtExit());
  if (before != after) fail("modes " + before + " left as " + after);
  if (session.FlagsAtExit() && (*session.FlagsAtExit() & O_NONBLOCK)) {
    fail("the shell's terminal left non-blocking");
  }
  const VirtualTerminal& t = session.Screen();
  CursorInfo cursor = t.Cursor();
  if (const auto handedBack = ScreenHandedBack(t); !handedBack) fail(handedBack.message());
  if (cursor.column != 1) fail("cursor left in column " + std::to_string(cursor.column));
  if (t.AlternateScreen()) fail("left on the alternate screen");
  if (const auto undone = UndoesEveryMode(session.Output()); !undone) fail(undone.message());
  return result;
}

// After a run cut short (SIGTERM, SIGHUP, input running out, another signal) the shell's
// prompt starts on the line below row 25: on a 25-row terminal everything moved up one row,
// the form's empty row 25 now on row 24.
bool PromptBelowTheForm(const VirtualTerminal& t) {
  const CursorInfo cursor = t.Cursor();
  return cursor.row == 25 && cursor.column == 1 && t.RowText(25).empty() && t.RowText(24).empty();
}

constexpr char kEscHelp[] = "                           Press ESC to end editing";

class SpineTest : public testing::Test {
 protected:
  SessionOptions Options(const std::vector<std::string>& arguments) const {
    SessionOptions options;
    options.argv = {EditorUnderTest(DEZARIDU_BINARY)};
    options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
    options.workingDirectory = dir_.Path();
    return options;
  }

  // Files the run may have created at load are still empty: nothing was saved.
  static void ExpectNothingSaved(const ScratchDir& dir) {
    for (const std::string& name : dir.Entries()) {
      EXPECT_EQ(dir.Read(name), "") << name << " was saved";
    }
  }

  static void ExpectExit(PtySession& session, int code) {
    auto status = session.WaitForExit();
    ASSERT_TRUE(status) << "still running\n" << session.Dump();
    EXPECT_EQ(status->Describe(), "exit " + std::to_string(code)) << session.Dump();
  }

  ScratchDir dir_;
};

TEST_F(SpineTest, UsageScreenWithoutAName) {
  struct {
    const char* what;
    std::vector<std::string> arguments;
  } kCases[] = {
      {"no argument", {}},
      {"only blanks", {"   "}},
      {"empty and blank arguments", {"", " "}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    PtySession session(Options(c.arguments));
    ExpectExit(session, 0);
    const VirtualTerminal& t = session.Screen();
    for (int row = 1; row <= 25; ++row) {
      std::string expected = row == 3   ? "To run program type:   DEZARIDU filename.CFG"
                             : row == 5 ? "For example:           DEZARIDU MG.CFG"
                                        : "";
      EXPECT_EQ(t.RowText(row), expected) << "row " << row << "\n" << session.Dump();
      for (int column = 1; column <= 80; ++column) {
        ASSERT_EQ(t.CellAt(row, column).background, kScreenBlue) << row << "," << column;
      }
    }
    EXPECT_EQ(t.CellAt(3, 24).foreground, kBrightWhite);
    EXPECT_EQ(t.Cursor().row, 6);
    EXPECT_TRUE(HandedBack(session)) << session.Dump();
    EXPECT_TRUE(dir_.Entries().empty()) << "the usage run created a file";
  }
}

TEST_F(SpineTest, TitleInScreenColours) {
  PtySession session(Options({"mg.cfg"}));
  ASSERT_TRUE(session.WaitFor(EditingBegun)) << session.Dump();
  const VirtualTerminal& t = session.Screen();
  EXPECT_EQ(t.Text(1, 5, 71), kTitle);
  for (int column = 1; column <= 80; ++column) {
    ScreenCell cell = t.CellAt(1, column);
    EXPECT_EQ(cell.background, kScreenBlue) << "column " << column;
    if (column >= 5 && column <= 75) {
      EXPECT_EQ(cell.foreground, kBrightWhite) << column;
    } else {
      EXPECT_EQ(cell.text, " ") << column;
    }
  }
  session.SendKeys(keys::kCtrlF10);
  ExpectExit(session, 0);
}

// Row 24 after the message: the help text stays where the message does not cover it.
std::string Row24With(const std::string& message) {
  std::string row(80, ' ');
  row.replace(24, 27, "   Press ESC to end editing");
  row.replace(29, message.size(), message);
  return row.substr(0, row.find_last_not_of(' ') + 1);
}

TEST_F(SpineTest, UpdatingMessageWithAShortName) {
  struct {
    const char* what;
    std::vector<std::string> arguments;
    std::string redirectedKeys;  // empty: Ctrl-F10 typed on the terminal
    std::string name;
  } kCases[] = {
      {"lower case name", {"mg.cfg"}, "", "MG.CFG"},
      {"arguments joined, leading blanks gone", {"  my", "game.cfg"}, "", "MY GAME.CFG"},
      {"Ctrl-F10 as NUL and scan code from redirected input", {"mg.cfg"}, {"\0\x67", 2}, "MG.CFG"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    SessionOptions options = Options(c.arguments);
    options.workingDirectory = dir.Path();
    if (!c.redirectedKeys.empty()) {
      dir.Write("keys.in", c.redirectedKeys);
      options.standardInput = Stream::ToFile(dir.PathOf("keys.in"));
    }
    PtySession session(options);
    if (c.redirectedKeys.empty()) {
      ASSERT_TRUE(session.WaitFor(EditingBegun)) << session.Dump();
      session.SendKeys(keys::kCtrlF10);
    }
    ExpectExit(session, 0);
    const VirtualTerminal& t = session.Screen();
    const std::string message = "Updating " + c.name;
    EXPECT_EQ(t.RowText(24), Row24With(message)) << session.Dump();
    for (int column : {30, 29 + static_cast<int>(message.size())}) {
      EXPECT_EQ(t.CellAt(24, column).foreground, kYellow) << column;
      EXPECT_EQ(t.CellAt(24, column).background, kBlack) << column;
    }
    EXPECT_EQ(t.RowText(1), kTitleRow);
    EXPECT_TRUE(HandedBack(session)) << session.Dump();
    EXPECT_NE(dir.Read(c.name).value_or(""), "") << "the configuration file was not saved";
  }
}

TEST_F(SpineTest, UpdatingMessageWithALongNameScrollsTheForm) {
  struct {
    int nameLength;
    int scrolls;  // rows the form moves up: the message runs from row 25 - scrolls
  } kCases[] = {
      {50, 1},  // 59 characters do not fit in columns 30-80
      {80, 2},  // 89 characters: past column 80 of row 24 it scrolls again
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.nameLength);
    ScratchDir dir;
    std::string name = std::string(c.nameLength - 4, 'l') + ".cfg";
    std::string shown = std::string(c.nameLength - 4, 'L') + ".CFG";
    SessionOptions options = Options({name});
    options.workingDirectory = dir.Path();
    PtySession session(options);
    ASSERT_TRUE(session.WaitFor(EditingBegun)) << session.Dump();
    std::vector<std::string> before(26);
    for (int row = 1; row <= 25; ++row) before[row] = session.Screen().RowText(row);
    session.SendKeys(keys::kCtrlF10);
    ExpectExit(session, 0);

    const VirtualTerminal& t = session.Screen();
    std::string message;
    for (int row = 25 - c.scrolls; row <= 24; ++row) message += t.Text(row, 1, 80);
    EXPECT_EQ(message.substr(0, message.find_last_not_of(' ') + 1), "Updating " + shown)
        << session.Dump();
    EXPECT_EQ(t.CellAt(24, 1).foreground, kYellow);
    // The separators and help lines moved up; row 25 never scrolls.
    for (int row : {2, 22, 23}) {
      if (row - c.scrolls >= 1) {
        EXPECT_EQ(t.RowText(row - c.scrolls), before[row]) << "old row " << row;
      }
    }
    EXPECT_EQ(t.RowText(25), before[25]);
    EXPECT_EQ(t.FindRow(kTitleRow), 0) << "the title did not scroll away";
    EXPECT_TRUE(HandedBack(session)) << session.Dump();
  }
}

TEST_F(SpineTest, FatalReportWaitsForOneKey) {
  struct {
    const char* what;
    std::string key;
  } kCases[] = {
      {"a letter", "x"},
      {"Ctrl-C, a key like any other", "\x03"},
      {"Ctrl-F10, one key however many bytes", keys::kCtrlF10},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    PtySession session(Options({"a*b"}));
    ASSERT_TRUE(session.WaitFor(PromptShown)) << session.Dump();
    const VirtualTerminal& t = session.Screen();
    // The screen was brought up to date first, and the report starts below it.
    EXPECT_EQ(t.RowText(1), kTitleRow);
    int report = ReportRow(t);
    ASSERT_GT(report, 1) << session.Dump();
    EXPECT_EQ(t.RowText(report + 1), "");
    EXPECT_EQ(t.FindRow(kHitAnyKey), report + 2);
    EXPECT_FALSE(session.CurrentModes().c_lflag & ECHO) << "the key would be echoed";
    // Keys typed before the wait are thrown away: type only once it waits.
    ASSERT_TRUE(session.WaitUntilBlocked()) << session.Dump();

    session.SendKeys(c.key);
    ExpectExit(session, 1);
    EXPECT_EQ(t.Cursor().row, report + 3);
    for (int row = report + 3; row <= 25; ++row) EXPECT_EQ(t.RowText(row), "") << row;
    EXPECT_EQ(session.UnreadInput(), "") << "left for the shell to read";
    EXPECT_TRUE(HandedBack(session)) << session.Dump();
    EXPECT_TRUE(dir_.Entries().empty()) << "a refused name created a file";
  }
}

TEST_F(SpineTest, NoKeyWaitUnlessBothStreamsAreTheTerminal) {
  {
    SCOPED_TRACE("standard output to a file");
    ScratchDir out;
    SessionOptions options = Options({"a*b"});
    options.standardOutput = Stream::ToFile(out.PathOf("report.txt"));
    PtySession session(options);
    ExpectExit(session, 1);
    std::string report = out.Read("report.txt").value_or("");
    EXPECT_TRUE(
        std::regex_match(report, std::regex("\r\nBad file name in module DEZARIDU at address "
                                            "[0-9A-F]{4}:[0-9A-F]{4}\r\n")))
        << report;
    // The screen still reached the terminal, through /dev/tty, without the report.
    EXPECT_EQ(session.Screen().RowText(1), kTitleRow) << session.Dump();
    EXPECT_EQ(ReportRow(session.Screen()), 0);
    EXPECT_TRUE(HandedBack(session)) << session.Dump();
  }
  {
    SCOPED_TRACE("standard input from a file");
    ScratchDir in;
    in.Write("keys.in", "x");
    SessionOptions options = Options({"a*b"});
    options.standardInput = Stream::ToFile(in.PathOf("keys.in"));
    PtySession session(options);
    ExpectExit(session, 1);
    EXPECT_GT(ReportRow(session.Screen()), 1) << session.Dump();
    EXPECT_FALSE(PromptShown(session.Screen())) << session.Dump();
    EXPECT_TRUE(HandedBack(session)) << session.Dump();
  }
  EXPECT_TRUE(dir_.Entries().empty());
}

TEST_F(SpineTest, TerminationSignalsEndAtOnceWithStatus1) {
  struct {
    const char* what;
    int signal;
    std::vector<std::string> arguments;
    bool (*waiting)(const VirtualTerminal&);
  } kCases[] = {
      {"SIGTERM in the fatal key wait", SIGTERM, {"a*b"}, PromptShown},
      {"SIGHUP in the fatal key wait", SIGHUP, {"a*b"}, PromptShown},
      {"SIGTERM while editing", SIGTERM, {"mg.cfg"}, EditingBegun},
      {"SIGHUP while editing", SIGHUP, {"mg.cfg"}, EditingBegun},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    SessionOptions options = Options(c.arguments);
    options.workingDirectory = dir.Path();
    PtySession session(options);
    ASSERT_TRUE(session.WaitFor(c.waiting)) << session.Dump();
    session.SendSignal(c.signal);
    ExpectExit(session, 1);
    EXPECT_TRUE(HandedBack(session)) << session.Dump();
    EXPECT_TRUE(PromptBelowTheForm(session.Screen())) << session.Dump();
    ExpectNothingSaved(dir);
  }
}

// A terminal that stopped reading (a stalled link) cannot hold the run: an editor blocked
// writing its screen still ends on SIGTERM or SIGHUP, and gives the modes back.
TEST_F(SpineTest, TerminationEndsARunBlockedWritingToAStalledTerminal) {
  for (int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGHUP");
    ScratchDir dir;
    SessionOptions options = Options({"mg.cfg"});
    options.workingDirectory = dir.Path();
    PtySession session(options);
    ASSERT_TRUE(session.WaitFor(EditingBegun)) << session.Dump();
    session.StopReading();
    // Each new size redraws the whole form; nothing is read, so the output piles up in the
    // pseudo-terminal until a write cannot go on. Resizing never blocks the test itself.
    bool blocked = false;
    for (int i = 0; i < 2000 && !blocked; ++i) {
      session.Resize(i % 2 == 0 ? 26 : 25, 80);
      blocked = session.WaitUntilBlockedWriting(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(blocked) << session.Dump();
    session.SendSignal(signal);
    const auto status = session.WaitForExit();  // still without reading
    ASSERT_TRUE(status) << "still blocked writing\n" << session.Dump();
    EXPECT_EQ(status->Describe(), "exit 1");
    EXPECT_EQ(DescribeModes(*session.ModesAtExit()), DescribeModes(session.ModesAtStart()));
    EXPECT_EQ(session.FlagsAtExit().value_or(0) & O_NONBLOCK, 0);
    ExpectNothingSaved(dir);
  }
}

// Any other signal that ends the process hands the terminal back first, then ends it by
// that very signal, so that the parent sees the true cause.
TEST_F(SpineTest, FatalSignalsHandTheTerminalBackAndEndByThemselves) {
  for (int signal : {SIGUSR1, SIGALRM}) {
    SCOPED_TRACE(signal == SIGUSR1 ? "SIGUSR1" : "SIGALRM");
    ScratchDir dir;
    SessionOptions options = Options({"mg.cfg"});
    options.workingDirectory = dir.Path();
    PtySession session(options);
    ASSERT_TRUE(session.WaitFor(EditingBegun)) << session.Dump();
    session.SendKeys("AB");
    ASSERT_TRUE(session.WaitFor([](const VirtualTerminal& t) { return t.Text(3, 35, 2) == "AB"; }))
        << session.Dump();
    session.SendSignal(signal);
    const auto status = session.WaitForExit();
    ASSERT_TRUE(status) << session.Dump();
    EXPECT_EQ(status->Describe(), "signal " + std::to_string(signal));
    EXPECT_TRUE(HandedBack(session)) << session.Dump();
    EXPECT_TRUE(PromptBelowTheForm(session.Screen())) << session.Dump();
    ExpectNothingSaved(dir);
  }
}

TEST_F(SpineTest, InterruptQuitAndStopSignalsDoNotInterrupt) {
  PtySession session(Options({"a*b"}));
  ASSERT_TRUE(session.WaitFor(PromptShown)) << session.Dump();
  for (int signal : {SIGINT, SIGQUIT, SIGTSTP}) session.SendSignal(signal);
  ASSERT_TRUE(session.WaitUntilBlocked()) << session.Dump();
  session.SendKeys("x");
  // Killed, it would end by the signal; stopped, it would never end.
  ExpectExit(session, 1);
  EXPECT_TRUE(HandedBack(session)) << session.Dump();
}

TEST_F(SpineTest, RedirectedInputRunningOutSavesNothing) {
  struct {
    const char* what;
    Stream::Kind kind;
    std::string keys;
  } kCases[] = {
      {"empty file", Stream::File, ""},
      {"file typing into field 1", Stream::File, "HELLO"},
      {"pipe typing into field 1", Stream::Pipe, "HELLO"},
      // Closed, it must not be taken by a descriptor the program opens (its signal pipe
      // would then be read as keys for ever).
      {"closed standard input", Stream::Closed, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    SessionOptions options = Options({"mg.cfg"});
    options.workingDirectory = dir.Path();
    ScratchDir in;
    if (c.kind == Stream::File) {
      in.Write("keys.in", c.keys);
      options.standardInput = Stream::ToFile(in.PathOf("keys.in"));
    } else if (c.kind == Stream::Pipe) {
      options.standardInput = Stream::ThroughPipe();
    } else {
      options.standardInput = Stream::ClosedStream();
    }
    PtySession session(options);
    if (c.kind == Stream::Pipe) {
      session.WriteStdin(c.keys);
      session.CloseStdin();
    }
    ExpectExit(session, 1);
    const VirtualTerminal& t = session.Screen();
    EXPECT_TRUE(PromptBelowTheForm(t)) << session.Dump();
    EXPECT_EQ(t.FindRow(kEscHelp), 23) << session.Dump();
    EXPECT_EQ(t.FindRow("Updating MG.CFG"), 0);
    if (!c.keys.empty()) {
      EXPECT_EQ(t.Text(2, 35, 5), c.keys) << session.Dump();
    }
    EXPECT_TRUE(HandedBack(session)) << session.Dump();
    ExpectNothingSaved(dir);
  }
}

// With standard output in a file the terminal gets the title screen alone, then the
// hand-back (the benchmarks follow its size over time).
TEST_F(SpineTest, TitleScreenBytes) {
  ScratchDir out;
  SessionOptions options = Options({"a*b"});
  options.standardOutput = Stream::ToFile(out.PathOf("report.txt"));
  PtySession session(options);
  ExpectExit(session, 1);
  ASSERT_EQ(session.Screen().RowText(1), kTitleRow) << session.Dump();
  const std::size_t bytes = session.Output().size();
  // Painting each of the 2000 cells once is the most a first frame may cost; a colour
  // change or cursor move per cell would be several times that.
  EXPECT_LE(bytes, 4000u);
}

}  // namespace
}  // namespace dezaridu::e2e
