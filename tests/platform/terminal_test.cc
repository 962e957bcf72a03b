// The terminal on a pseudo-terminal pair: modes, keys, the screen's bytes, the report and
// the way back.
#include "platform/posix/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "console/screen_check.h"
#include "app/session.h"
#include "e2e/hand_back_check.h"
#include "platform/posix/signals.h"
#include "support/fatal_error.h"
#include "support/termination.h"

namespace dezaridu {
namespace {

using e2e::VirtualTerminal;
using testing::ShowsScreen;

// Opens a pseudo-terminal pair. The test types keys and reads output on the master end, and the
// terminal under test uses the slave end for input, screen and report. The destructor closes both
// ends, so each test gets a fresh pair.
class PtyPair {
 public:
  PtyPair() {
    // The slave gets the editor's screen size, so a size query on it matches kScreenRows by
    // kScreenColumns. Without a pair there is nothing to test, so a failure aborts.
    winsize size{kScreenRows, kScreenColumns, 0, 0};
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) std::abort();
  }
  ~PtyPair() {
    close(master_);
    close(slave_);
  }
  int slave() const { return slave_; }
  TerminalSetup Setup() const {
    TerminalSetup setup;
    // All three descriptors are the slave, so tcgetattr on the slave sees the modes the terminal
    // sets on its input.
    setup.inputFd = setup.screenFd = setup.reportFd = slave_;
    return setup;
  }
  void Type(std::string_view bytes) const {
    // Bytes written to the master arrive as input on the slave. A short write fails the test.
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Reads what the program sent until `done` holds for all of it, or a deadline passes.
  std::string ReadUntil(const std::function<bool(const std::string&)>& done) const {
    std::string bytes;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls in 100 ms steps so `done` is checked again even when nothing arrives. On timeout it
    // returns what it has, so callers that need `done` to hold check again.
    while (!done(bytes) && std::chrono::steady_clock::now() < deadline) {
      pollfd readable{master_, POLLIN, 0};
      if (poll(&readable, 1, 100) == 1) {
        char buffer[4096];
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n > 0) bytes.append(buffer, static_cast<std::size_t>(n));
      }
    }
    return bytes;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
};

// Compares the four flag words, every control character and both speeds. No other member of
// termios is compared.
bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

bool EndsWith(const std::string& text, std::string_view end) {
  // False when `end` is longer than `text`. For "ab\r\n" and "\r\n" it compares from index 2.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(TerminalTest, RawModeIsSetAndTheFoundModesComeBackExactly) {
  PtyPair pty;
  termios found{};
  ASSERT_EQ(tcgetattr(pty.slave(), &found), 0);
  // Each way of handing back is tried: Restore followed by the destructor, and the destructor
  // alone. Both must give back the modes found before the Terminal existed.
  for (bool explicitRestore : {true, false}) {
    SCOPED_TRACE(explicitRestore ? "Restore" : "destructor");
    {
      ScreenBuffer screen;
      Terminal terminal(screen, pty.Setup());
      EXPECT_TRUE(terminal.InputIsTerminal());
      EXPECT_TRUE(terminal.OutputIsTerminal());
      termios raw{};
      ASSERT_EQ(tcgetattr(pty.slave(), &raw), 0);
      // Raw input: no echo, no line editing, no signal keys (so Ctrl-C arrives as a byte) and no
      // extended processing. VMIN 1 with VTIME 0 makes a read wait for one byte.
      EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
      EXPECT_EQ(raw.c_iflag & (IXON | ICRNL | INLCR | ISTRIP), 0u);
      EXPECT_EQ(raw.c_cc[VMIN], 1);
      EXPECT_EQ(raw.c_cc[VTIME], 0);
      if (explicitRestore) {
        terminal.Restore();
        termios after{};
        ASSERT_EQ(tcgetattr(pty.slave(), &after), 0);
        EXPECT_TRUE(SameModes(after, found));
        // Once handed back, it stays handed back.
        terminal.Restore();
      }
    }
    // The scope has ended, so the destructor has run. After an explicit Restore, neither the
    // second Restore nor the destructor may change the modes again.
    termios after{};
    ASSERT_EQ(tcgetattr(pty.slave(), &after), 0);
    EXPECT_TRUE(SameModes(after, found));
    pty.ReadUntil([](const std::string&) { return true; });
  }
}

TEST(TerminalTest, KeysTypedOnTheTerminalAreDecoded) {
  PtyPair pty;
  ScreenBuffer screen;
  Terminal terminal(screen, pty.Setup());
  // All keys arrive in one write, and PollKey must split them. "\x1b[99~" is a sequence no key
  // has, so it is dropped whole, and the next key is Down from "\x1b[B". 127 decodes as Backspace
  // "\b".
  pty.Type("\x1b[1;5Rq\x7f\x03\x1b[99~\x1b[B");
  EXPECT_EQ(terminal.PollKey(), std::string("\0\x60", 2));  // Ctrl-F3
  EXPECT_EQ(terminal.PollKey(), "q");
  EXPECT_EQ(terminal.PollKey(), "\b");
  EXPECT_EQ(terminal.PollKey(), "\x03");  // Ctrl-C is a key, not a signal
  EXPECT_EQ(terminal.PollKey(), std::string("\0\x50", 2)) << "unknown sequence skipped";
  // A lone ESC becomes Esc once nothing more came.
  pty.Type("\x1b");
  EXPECT_EQ(terminal.PollKey(), "\x1b");
}

TEST(TerminalTest, UpdateSendsTheScreenAndRestoreHandsTheTerminalBack) {
  PtyPair pty;
  ScreenBuffer screen;
  Terminal terminal(screen, pty.Setup());
  screen.SetColours(15, 1);
  screen.ClearScreen();
  screen.LocateCursor(1, 5);
  screen.PrintText("Title \xCD\xCD");
  screen.LocateCursor(3, 35, 1, 6, 7);
  terminal.Update();
  // Reads until a virtual terminal fed everything sent so far shows the same cells as the buffer,
  // so a frame split across reads still counts.
  const std::string frame = pty.ReadUntil([&](const std::string& bytes) {
    VirtualTerminal check(kScreenRows, kScreenColumns);
    check.Feed(bytes);
    return ShowsScreen(check, screen, Charset::Utf8) == true;
  });
  // These changes come after the last Update, so only Restore can send them. The check below
  // expects the cursor hidden first and then the bell, both ahead of the hand-back.
  screen.Beep();
  screen.LocateCursor(std::nullopt, std::nullopt, 0);
  terminal.Restore();
  // The hand-back in this test ends with a line end, which is what ReadUntil waits for.
  const std::string handBack =
      pty.ReadUntil([](const std::string& bytes) { return EndsWith(bytes, "\r\n"); });
  // The last screen (the bell, the cursor hidden) comes first, then the way back.
  EXPECT_EQ(handBack.substr(0, 7), "\x1b[?25l\a");
  VirtualTerminal shown(kScreenRows, kScreenColumns);
  shown.Feed(frame + handBack);
  EXPECT_TRUE(e2e::ScreenHandedBack(shown));
  EXPECT_TRUE(e2e::UndoesEveryMode(frame + handBack));
  EXPECT_EQ(shown.Cursor().column, 1) << "the prompt starts a line of its own";
}

TEST(TerminalTest, ReportGoesBelowTheScreenAndTheLineEndFollowsIt) {
  // The hand-back ends with the modes put back (xterm's Alt setting restored last), and a
  // line end only where the report left the cursor inside a line.
  constexpr char kLastModeRestored[] = "\x1b[?1039r";
  // Each case pairs a report with the bytes the hand-back must end with. A line end is added only
  // when the report stops partway through a line.
  struct {
    const char* name;
    std::string report;
    std::string handBackEnd;
  } kCases[] = {
      {"report ends with a line end",
       std::string(FatalReportText(kFileNotFound, {0x0030, 0x0010}).View()), kLastModeRestored},
      {"report ends in the middle of a line", "\r\nHit any key to return to system",
       std::string(kLastModeRestored) + "\r\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    PtyPair pty;
    ScreenBuffer screen;
    Terminal terminal(screen, pty.Setup());
    screen.SetColours(15, 1);
    screen.ClearScreen();
    screen.LocateCursor(24, 1);
    screen.PrintText("Updating NAME");
    // Text printed after the report must never reach the terminal; the find below checks for it.
    terminal.WriteReport(c.report);
    screen.PrintText("not shown after the report");
    terminal.Restore();
    const std::string bytes =
        pty.ReadUntil([&](const std::string& b) { return EndsWith(b, c.handBackEnd); });
    // ReadUntil may have stopped at its deadline, so the ending is asserted again here.
    ASSERT_TRUE(EndsWith(bytes, c.handBackEnd)) << bytes;
    EXPECT_EQ(bytes.find("not shown"), std::string::npos);
    VirtualTerminal shown(kScreenRows, kScreenColumns);
    shown.Feed(bytes);
    EXPECT_TRUE(e2e::ScreenHandedBack(shown));
    EXPECT_TRUE(e2e::UndoesEveryMode(bytes));
    std::string rows;
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int column = 1; column <= kScreenColumns; ++column)
        rows += shown.CellAt(row, column).text;
      rows += '\n';
    }
    // Skips the first two characters and stops at the next '\r'. For "\r\nHit any key to return to
    // system" find returns npos, and npos minus 2 makes substr run to the end, giving "Hit any key
    // to return to system".
    const std::string firstLine = c.report.substr(2, c.report.find('\r', 2) - 2);
    EXPECT_NE(rows.find(firstLine), std::string::npos) << rows;
    EXPECT_NE(rows.find("Updating NAME"), std::string::npos) << rows;
  }
}

TEST(TerminalTest, RedirectedInputGivesEachByteThenRunsOut) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  // The literal is split so that "a" cannot extend the hex escape \x67. The length 6 keeps the
  // leading NUL.
  const std::string input(
      "\0\x67"
      "a\x1b[A",
      6);
  ASSERT_EQ(write(pipeFds[1], input.data(), input.size()), 6);
  close(pipeFds[1]);
  const int devNull = open("/dev/null", O_WRONLY);
  TerminalSetup setup;
  setup.inputFd = pipeFds[0];
  setup.reportFd = devNull;
  {
    ScreenBuffer screen;
    Terminal terminal(screen, setup);
    EXPECT_FALSE(terminal.InputIsTerminal());
    EXPECT_FALSE(terminal.OutputIsTerminal());
    // Redirected input is not decoded as sequences: the NUL pair stays one key, but ESC, '[' and
    // 'A' come back one byte each.
    for (std::string expected : {std::string("\0\x67", 2), std::string("a"), std::string("\x1b"),
                                 std::string("["), std::string("A")}) {
      EXPECT_EQ(terminal.PollKey(), expected);
    }
    EXPECT_THROW(terminal.PollKey(), InputExhausted);
    terminal.WaitAnyKey();  // end of input ends the wait too
  }
  close(pipeFds[0]);
  close(devNull);
}

TEST(TerminalDeathTest, TerminationSignalEndsTheKeyWait) {
#if DEZARIDU_TESTS_UNDER_EMULATOR
  // The fresh process of the threadsafe style is the test binary started again, which only
  // binfmt would hand to the emulator: a forked child it is.
  GTEST_FLAG_SET(death_test_style, "fast");
#else
  // The threadsafe style runs the test binary again for the death test instead of forking.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
#endif
  // SIGTERM is raised before the wait, so PollKey or WaitAnyKey must throw TerminationRaised. Exit
  // code 3 means the modes came back, 4 means they differ, and 5 means nothing was thrown. _exit
  // skips the child's exit handlers.
  const auto run = [](bool waitAnyKey) {
    InstallSignalHandlers();
    PtyPair pty;
    termios found{};
    tcgetattr(pty.slave(), &found);
    ScreenBuffer screen;
    Terminal terminal(screen, pty.Setup());
    kill(getpid(), SIGTERM);
    try {
      if (waitAnyKey) {
        terminal.WaitAnyKey();
      } else {
        terminal.PollKey();
      }
    } catch (const TerminationRaised&) {
      terminal.Restore();
      termios after{};
      tcgetattr(pty.slave(), &after);
      _exit(SameModes(found, after) ? 3 : 4);
    }
    _exit(5);
  };
  EXPECT_EXIT(run(false), ::testing::ExitedWithCode(3), "");
  EXPECT_EXIT(run(true), ::testing::ExitedWithCode(3), "");
}

// Each case sets TERM, STY and TMUX, and checks the render flags StandardTerminalSetup derives
// from them.
TEST(TerminalTest, StandardSetupReadsTheTerminalKindFromTheEnvironment) {
  struct {
    const char* term;
    const char* sty;
    const char* tmux;
    bool backgroundColourErase;
    bool linuxCursor;
  } kCases[] = {
      {"xterm-256color", nullptr, nullptr, true, false},
      {"linux", nullptr, nullptr, true, true},
      {"screen.xterm-256color", "1234.pts-0.host", nullptr, false, false},
      {"screen", nullptr, nullptr, false, false},
      {"screen-256color", nullptr, "tmux-socket,1234,0", true, false},
      {"tmux-256color", "1234.pts-0.host", "tmux-socket,1234,0", true, false},
  };
  const auto keep = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  const auto put = [](const char* name, const char* value) {
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  };
  // The variables are saved before any case changes them and put back after the last case, so
  // later tests see the original environment.
  const auto term = keep("TERM"), sty = keep("STY"), tmux = keep("TMUX");
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.term);
    put("TERM", c.term);
    put("STY", c.sty);
    put("TMUX", c.tmux);
    const TerminalSetup setup = StandardTerminalSetup();
    EXPECT_EQ(setup.render.backgroundColourErase, c.backgroundColourErase);
    EXPECT_EQ(setup.render.linuxCursor, c.linuxCursor);
    EXPECT_EQ(setup.inputFd, STDIN_FILENO);
    EXPECT_EQ(setup.reportFd, STDOUT_FILENO);
    // Only a screen descriptor the setup opened itself is closed.
    if (setup.ownsScreenFd) close(setup.screenFd);
  }
  put("TERM", term ? term->c_str() : nullptr);
  put("STY", sty ? sty->c_str() : nullptr);
  put("TMUX", tmux ? tmux->c_str() : nullptr);
}

}  // namespace
}  // namespace dezaridu

namespace dezaridu {
namespace {

// The run's contract, checked where the terminal is: the POSIX terminal keeps it; a
// terminal without the report's key wait does not.
struct WithoutKeyWait : KeySource, Display {
  // The members do nothing, because this type is only ever checked at compile time.
  std::string PollKey() override { return {}; }
  void Present() override {}
  void WriteReport(std::string_view) {}
  bool InputIsTerminal() const { return false; }
  bool OutputIsTerminal() const { return false; }
  void Restore(HandBackPlace) {}
};
static_assert(SessionTerminal<Terminal>);
static_assert(!SessionTerminal<WithoutKeyWait>);

}  // namespace
}  // namespace dezaridu
