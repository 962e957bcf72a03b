// The harness checked on its own, so that a failing whole-program test points at the
// program and not at the harness: the emulator's reading of colours, glyphs and cursor,
// and the pty's controlling terminal, redirections, modes and unread input.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "e2e/cp437.h"
#include "e2e/pty_session.h"
#include "e2e/virtual_terminal.h"
#include "scratch_dir.h"

namespace dezaridu::e2e {
namespace {

// Each case feeds one SGR sequence and then a letter, so the cell at row 1, column 1 carries
// exactly the pen that sequence left. A reset (0) returns both colours to kDefaultColour, and the
// 256-colour and direct-colour forms read as kOtherColour. Streaming `c.sgr + 1` skips the ESC
// byte so a failure prints readably.
TEST(VirtualTerminalTest, ReadsSgrColoursAsPcPaletteNumbers) {
  struct {
    const char* sgr;
    int foreground;
    int background;
    bool blink;
  } kCases[] = {
      {"\x1b[97;44m", 15, 1, false},  // the screen colours: bright white on blue
      {"\x1b[93;40m", 14, 0, false},  // the field colours: yellow on black
      {"\x1b[31;46m", 4, 3, false},   // ANSI red is PC 4, ANSI cyan PC 3
      {"\x1b[33;41m", 6, 4, false},   // ANSI yellow is PC brown (6)
      {"\x1b[5;37;42m", 7, 2, true},
      {"\x1b[97;44m\x1b[0m", kDefaultColour, kDefaultColour, false},
      {"\x1b[38;5;196;48;2;1;2;3m", kOtherColour, kOtherColour, false},
  };
  for (const auto& c : kCases) {
    // A fresh terminal for each case, so no pen or cursor from an earlier case carries over.
    VirtualTerminal terminal(2, 10);
    terminal.Feed(std::string(c.sgr) + "X");
    ScreenCell cell = terminal.CellAt(1, 1);
    EXPECT_EQ(cell.text, "X");
    EXPECT_EQ(cell.foreground, c.foreground) << c.sgr + 1;
    EXPECT_EQ(cell.background, c.background) << c.sgr + 1;
    EXPECT_EQ(cell.blink, c.blink) << c.sgr + 1;
  }
}

TEST(VirtualTerminalTest, ClearedScreenTakesTheBackgroundInForce) {
  VirtualTerminal terminal(25, 80);
  // Erase in display (2J) fills every cell with the pen in force, so the far corner (25,80) reads
  // blue (1) though nothing was written there. The final reset changes the pen but not cells
  // already drawn, and RowText keeps the four blanks before column 5.
  terminal.Feed("\x1b[97;44m\x1b[2J\x1b[1;5HTitle\x1b[0m");
  EXPECT_EQ(terminal.CellAt(25, 80).background, 1);
  EXPECT_EQ(terminal.CellAt(1, 5).foreground, 15);
  EXPECT_EQ(terminal.RowText(1), "    Title");
  EXPECT_EQ(terminal.Pen().background, kDefaultColour);
}

TEST(Cp437Test, GlyphsOfTheCharacterRom) {
  struct {
    std::uint8_t byte;
    char32_t glyph;
  } kCases[] = {
      {0x00, U' '},   {0x01, 0x263A}, {0x10, 0x25BA}, {0x11, 0x25C4},
      {0x1B, 0x2190}, {0x41, U'A'},   {0x7F, 0x2302}, {0xB3, 0x2502},
      {0xCD, 0x2550}, {0xE1, 0x00DF}, {0xFE, 0x25A0}, {0xFF, 0x00A0},
  };
  for (const auto& c : kCases) {
    // `int{c.byte}` makes a failing byte print as a number rather than as a raw character.
    EXPECT_EQ(Cp437Glyph(c.byte), c.glyph) << int{c.byte};
  }
}

// Bytes 1 to 255 fill 255 of the 4x64 = 256 cells, wrapping across rows. RowBytes maps each glyph
// back to its byte, so the concatenated rows must give the bytes in order.
TEST(Cp437Test, EveryByteReadsBackFromTheScreen) {
  VirtualTerminal terminal(4, 64);
  std::string expected;
  for (int byte = 1; byte < 256; ++byte) {
    terminal.Feed(Utf8Of(Cp437Glyph(static_cast<std::uint8_t>(byte))));
    expected += static_cast<char>(byte);
  }
  std::string read;
  for (int row = 1; row <= 4; ++row) {
    std::string bytes = terminal.RowBytes(row);
    bytes.resize(64, ' ');  // rows come back without trailing blanks
    read += bytes;
  }
  // The first 255 cells keep only the written bytes, dropping the last cell of row 4, which stays
  // blank.
  EXPECT_EQ(read.substr(0, 255), expected);
  EXPECT_EQ(Cp437Byte(0x25B6), 0x10);  // a look-alike of the right-pointing triangle
  // A code point with no glyph in the table maps to no byte at all.
  EXPECT_EQ(Cp437Byte(0x4E00), std::nullopt);
}

TEST(VirtualTerminalTest, CursorBellsAndShape) {
  VirtualTerminal terminal(25, 80);
  // Hides the cursor, moves it to row 3 column 35, rings two bells and sets cursor style 4, a
  // steady underline. Style 0 later restores the default block.
  terminal.Feed("\x1b[?25l\x1b[3;35H\a\a\x1b[4 q");
  CursorInfo cursor = terminal.Cursor();
  EXPECT_EQ(cursor.row, 3);
  EXPECT_EQ(cursor.column, 35);
  EXPECT_FALSE(cursor.visible);
  EXPECT_EQ(cursor.shape, CursorShape::Underline);
  EXPECT_FALSE(cursor.blink);
  // Bells counts every BEL fed so far, so it reads 2 here.
  EXPECT_EQ(terminal.Bells(), 2);
  terminal.Feed("\x1b[0 q\x1b[?25h");
  cursor = terminal.Cursor();
  EXPECT_TRUE(cursor.visible);
  EXPECT_EQ(cursor.shape, CursorShape::Block);
}

// Runs `script` under /bin/sh -c and leaves every other option at its default.
SessionOptions Shell(const std::string& script) {
  SessionOptions options;
  options.argv = {"/bin/sh", "-c", script};
  return options;
}

// Standard input and output point away from the pty, so the script's /dev/tty writes and read only
// work if the pty is its controlling terminal. pwd goes to standard error, still the pty, giving
// row 1. The session's TERM and LANG appear on row 2 with LC_ALL unset. The echoed "ab" and Enter
// follow on row 2, which pushes "[ab]" to row 3.
TEST(PtySessionTest, RedirectedOutputStillFindsTheTerminal) {
  ScratchDir dir;
  SessionOptions options = Shell(
      "printf out; pwd >&2; printf '%s %s %s' \"$TERM\" \"$LANG\" \"${LC_ALL-unset}\" >/dev/tty; "
      "read k </dev/tty; printf '[%s]' \"$k\" >/dev/tty; exit 3");
  options.workingDirectory = dir.Path();
  options.standardInput = Stream::ToFile("/dev/null");
  options.standardOutput = Stream::ToFile(dir.PathOf("out.txt"));
  PtySession session(options);
  ASSERT_TRUE(session.WaitFor([](const VirtualTerminal& t) {
    return t.RowText(2) == "xterm-256color C.UTF-8 unset";
  })) << session.Dump();
  EXPECT_EQ(session.Screen().RowText(1), dir.Path().string());
  session.SendKeys("ab\r");
  // An empty result means the program had not ended in time.
  auto status = session.WaitForExit();
  ASSERT_TRUE(status) << session.Dump();
  EXPECT_EQ(status->Describe(), "exit 3");
  EXPECT_NE(session.Screen().RowText(3).find("[ab]"), std::string::npos) << session.Dump();
  EXPECT_EQ(dir.Read("out.txt"), "out");
}

TEST(PtySessionTest, PipedInputAndOutput) {
  // cat copies piped input to the output pipe. CloseStdin gives it end of file, without which cat
  // never ends. Output() holds only what reached the pty, so "done" and not "piped".
  SessionOptions options = Shell("cat; printf done >/dev/tty");
  options.standardInput = Stream::ThroughPipe();
  options.standardOutput = Stream::ThroughPipe();
  PtySession session(options);
  session.WriteStdin("piped\n");
  session.CloseStdin();
  auto status = session.WaitForExit();
  ASSERT_TRUE(status) << session.Dump();
  EXPECT_EQ(status->Describe(), "exit 0");
  EXPECT_EQ(session.StdoutPipeData(), "piped\n");
  EXPECT_EQ(session.Screen().RowText(1), "done");
  EXPECT_EQ(session.Output(), "done");
}

TEST(PtySessionTest, ModesLeftAndInputLeftUnreadAreSeen) {
  // exec keeps the same process but leaves it waiting without reading, and the raw, no-echo modes
  // are never undone.
  PtySession session(Shell("stty raw -echo; printf ready; exec sleep 60"));
  ASSERT_TRUE(session.WaitFor([](const VirtualTerminal& t) { return t.RowText(1) == "ready"; }))
      << session.Dump();
  EXPECT_FALSE(session.CurrentModes().c_lflag & ECHO);
  // Keys sent once the program is blocked stay queued in the pty, so UnreadInput reports every
  // byte of them.
  EXPECT_TRUE(session.WaitUntilBlocked()) << session.Dump();
  session.SendKeys("abc\x1b[A");
  session.SendSignal(SIGTERM);
  auto status = session.WaitForExit();
  ASSERT_TRUE(status) << session.Dump();
  EXPECT_EQ(status->Describe(), "signal 15");
  ASSERT_TRUE(session.ModesAtExit());
  EXPECT_NE(DescribeModes(*session.ModesAtExit()), DescribeModes(session.ModesAtStart()));
  EXPECT_EQ(session.UnreadInput(), "abc\x1b[A");
}

TEST(PtySessionTest, ResizeReachesTheProgram) {
  // `read x` holds the shell until Enter, so the resize lands before `stty size` asks the pty. The
  // answer follows the echoed Enter on row 2.
  PtySession session(Shell("printf ready; read x; stty size"));
  ASSERT_TRUE(session.WaitFor([](const VirtualTerminal& t) { return t.RowText(1) == "ready"; }))
      << session.Dump();
  session.Resize(30, 100);
  session.SendKeys("\r");
  ASSERT_TRUE(session.WaitForExit()) << session.Dump();
  EXPECT_EQ(session.Screen().Rows(), 30);
  EXPECT_EQ(session.Screen().RowText(2), "30 100");
}

TEST(PtySessionTest, WaitGivesUpOnceTheProgramHasEnded) {
  // The script ends at once, so WaitFor must return false when the program goes rather than when
  // its timeout runs out.
  PtySession session(Shell("printf bye"));
  EXPECT_FALSE(session.WaitFor([](const VirtualTerminal& t) { return t.RowText(1) == "never"; }));
  EXPECT_NE(session.Dump().find("program: exit 0"), std::string::npos) << session.Dump();
}

}  // namespace
}  // namespace dezaridu::e2e
