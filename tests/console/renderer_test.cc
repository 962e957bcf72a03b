// The renderer, checked through a real terminal emulator: whatever it sends, the terminal
// must end up showing the screen buffer, with few bytes.
#include "console/renderer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <regex>
#include <string>

#include "app/form_fields.h"
#include "console/screen_check.h"
#include "console/terminal_modes.h"
#include "e2e/hand_back_check.h"

namespace dezaridu {
namespace {

using e2e::VirtualTerminal;
using testing::ShowsScreen;

// The emulated terminal draws code page 437 where the renderer sends it.
e2e::TerminalEncoding EncodingOf(const RenderOptions& options) {
  // Only Cp437 gets the emulator's code page 437 decoding; Utf8 and Ascii are both read as UTF-8,
  // which decodes ASCII bytes unchanged.
  return options.charset == Charset::Cp437 ? e2e::TerminalEncoding::Cp437
                                           : e2e::TerminalEncoding::Utf8;
}

// Foreground then background, in the PC colour numbers that ScreenBuffer::SetColours takes.
constexpr int kWhiteOnBlue[] = {15, 1};
constexpr int kYellowOnBlack[] = {14, 0};

// Fields 1-17 of the form.
constexpr const auto& kFields = kFormLayout;

// The editor's form as the program draws it: static texts in white on blue, the 17 fields
// in yellow on black (holding `texts`, padded to their widths), the cursor in field 1.
ScreenBuffer BuildForm(const std::vector<std::string>& texts = {}) {
  ScreenBuffer screen;
  // The colours are set before ClearScreen so that every cleared cell takes the blue background,
  // which is the colour the first-frame test expects the clear to be sent in.
  screen.SetColours(kWhiteOnBlue[0], kWhiteOnBlue[1]);
  screen.ClearScreen();
  screen.LocateCursor(1, 5);
  // A run of 71 'T's whose first 20 characters are replaced by the title, so text starting at
  // column 5 ends exactly at column 75.
  screen.PrintText(std::string(71, 'T').replace(0, 20, "Marrowgate settings "));
  // Rows 2 and 22 get 80-character rules; from column 1 they fill the row exactly, which the
  // buffer prints without scrolling.
  for (int row : {2, 22}) {
    screen.LocateCursor(row, 1);
    screen.PrintText(std::string(80, '\xCD'));
  }
  const char* labels[] = {"Path and name of the BBS file:",
                          "Name of the BBS:",
                          "Sysop's first name:",
                          "Sysop's last name:",
                          "Plays per day:",
                          "Joker probability:",
                          "Bankrupt rule:"};
  // The seven labels go to rows 3 to 9, at column 2.
  for (int i = 0; i < 7; ++i) {
    screen.LocateCursor(3 + i, 2);
    screen.PrintText(labels[i]);
  }
  // The hints sit at column 40, on the rows of the joker probability label (8) and the bankrupt
  // rule label (9).
  screen.LocateCursor(8, 40);
  screen.PrintText("(0-100 percent, 0 for none)");
  screen.LocateCursor(9, 40);
  screen.PrintText("(B for bankrupt, else none)");
  // Rows 12 to 21 hold five winning and then five loss comment labels; i % 5 + 1 numbers each
  // group from 1 to 5, so i = 7 gives "Loss comment 3".
  for (int i = 0; i < 10; ++i) {
    screen.LocateCursor(12 + i, 2);
    screen.PrintText((i < 5 ? "Winning comment " : "Loss comment ") + std::to_string(i % 5 + 1));
  }
  screen.LocateCursor(23, 25);
  screen.PrintText("Arrows move, Ins inserts, Ctrl-F3 clears");
  screen.LocateCursor(24, 25);
  screen.PrintText("Ctrl-F4 copies, Ctrl-F5 pastes, Esc saves");
  screen.SetColours(kYellowOnBlack[0], kYellowOnBlack[1]);
  // Each field is padded with spaces to its width, so even an empty field shows its full
  // yellow-on-black width; fields past the end of `texts` print blank.
  for (std::size_t i = 0; i < std::size(kFields); ++i) {
    std::string text = i < texts.size() ? texts[i] : "";
    text.resize(kFields[i].width, ' ');
    screen.LocateCursor(kFields[i].row, kFields[i].column);
    screen.PrintText(text);
  }
  screen.LocateCursor(3, 35, 1, 6, 7);
  return screen;
}

// Renders `screen` into `terminal` and returns the bytes it took.
std::string Show(Renderer& renderer, const ScreenBuffer& screen, VirtualTerminal& terminal,
                 int bells = 0) {
  // Callers keep one renderer across calls, so a later call returns only what changed since
  // earlier frames; feeding the bytes keeps the emulator in step with them.
  const std::string bytes = renderer.Render(screen, bells);
  terminal.Feed(bytes);
  return bytes;
}

TEST(RendererTest, FirstFrameOfTheFormIsABlueClearAndTheCellsThatAreNotBlank) {
  const std::vector<std::string> filled = {"C:\\BBS\\DATA\\USERS.BBS",
                                           "The Marrowgate Hall BBS",
                                           "Alice",
                                           "Sysopson",
                                           "5",
                                           "10",
                                           "B",
                                           "Well played, you clean out the house!",
                                           "",
                                           "",
                                           "",
                                           "",
                                           "Better luck next time."};
  struct {
    const char* name;
    std::vector<std::string> texts;
    RenderOptions options;
    std::string_view clear;  // in the screen colours
  } kCases[] = {
      {"empty fields, UTF-8", {}, {}, "\x1b[0;97;44m\x1b[H\x1b[2J"},
      {"filled fields, UTF-8", filled, {}, "\x1b[0;97;44m\x1b[H\x1b[2J"},
      {"filled fields, ASCII", filled, {.charset = Charset::Ascii}, "\x1b[0;97;44m\x1b[H\x1b[2J"},
      {"filled fields, code page 437 on a plain ANSI terminal",
       filled,
       {.charset = Charset::Cp437, .plainAnsi = true},
       "\x1b[0;1;37;44m\x1b[H\x1b[2J"},
  };
  // Each case uses a fresh renderer and terminal, so the bytes are a whole first frame.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const ScreenBuffer screen = BuildForm(c.texts);
    Renderer renderer(c.options);
    VirtualTerminal terminal(25, 80, EncodingOf(c.options));
    const std::string bytes = Show(renderer, screen, terminal);
    EXPECT_TRUE(ShowsScreen(terminal, screen, c.options.charset));
    EXPECT_EQ(terminal.StrayControls(), 0);
    // The whole form, 2000 cells at 80x25, must go out in under 2400 bytes.
    EXPECT_LT(bytes.size(), 2400u);
    // The clear must be the very first thing sent; on a plain ANSI terminal, bright white is sent
    // as bold plus 37 rather than 97.
    EXPECT_EQ(bytes.find(c.clear), 0u) << "clear in the screen colours";
    // The sizes are printed and also stored in the test report under the case name.
    std::printf("first frame of the form, %s: %zu bytes\n", c.name, bytes.size());
    ::testing::Test::RecordProperty(c.name, std::to_string(bytes.size()));
  }
}

// Each step changes the buffer, renders it and checks the terminal; the bytes are compared exactly
// only when `expected` is non-empty, otherwise only their count is bounded by `most`.
TEST(RendererTest, EditingStepsSendOnlyWhatTheTerminalLacks) {
  ScreenBuffer screen = BuildForm();
  Renderer renderer({});
  VirtualTerminal terminal(25, 80);
  // This first full frame is left unchecked, so each step measures only its own update.
  Show(renderer, screen, terminal);
  const auto step = [&](const char* name, auto change, std::string_view expected,
                        std::size_t most) {
    SCOPED_TRACE(name);
    change();
    const std::string bytes = Show(renderer, screen, terminal);
    EXPECT_TRUE(ShowsScreen(terminal, screen, Charset::Utf8));
    if (!expected.empty()) {
      EXPECT_EQ(bytes, expected);
    }
    EXPECT_LE(bytes.size(), most);
    std::printf("%s: %zu bytes\n", name, bytes.size());
  };
  const auto type = [&](char c, int row, int column, int cursorColumn) {
    // The character and positions are captured by value and the screen by reference, so `step` can
    // run the change later.
    return [&screen, c, row, column, cursorColumn] {
      screen.SetColours(kYellowOnBlack[0], kYellowOnBlack[1]);
      screen.LocateCursor(row, column);
      screen.PrintText(std::string(1, c));
      screen.LocateCursor(row, cursorColumn, 1, 6, 7);
    };
  };
  const auto locate = [&](int row, int column, int start) {
    return [&screen, row, column, start] { screen.LocateCursor(row, column, 1, start, 7); };
  };
  // After the typed 'x' the terminal cursor already stands at column 36, so the single byte is the
  // whole update.
  step("overwrite keystroke", type('x', 3, 35, 36), "x", 1);
  step("cursor move right", locate(3, 37, 6), "", 4);
  // Going back one column costs only a backspace.
  step("cursor move left", locate(3, 36, 6), "\b", 4);
  step("change of field", locate(4, 35, 6), "", 10);
  step("field back", locate(3, 35, 6), "", 10);
  step("to a field's last column", locate(7, 37, 6), "", 10);
  // Typing in the last column (37) must leave the cursor where it was, so the character is
  // followed by a backspace.
  step("keystroke in a field's last column", type('7', 7, 37, 37), "7\b", 2);
  step("insert mode's block cursor", locate(7, 37, 4), "\x1b[1 q", 5);
  // An unchanged buffer renders to zero bytes.
  step(
      "nothing changed", [] {}, "", 0);
}

TEST(RendererTest, TerminalShowsTheScreenAfterEveryUpdate) {
  // Random screen operations, rendered every few steps, on every kind of terminal: after
  // each update the emulated terminal shows exactly the buffer.
  struct {
    const char* name;
    RenderOptions options;
  } kCases[] = {
      {"80x25 UTF-8", {}},
      {"80x25 ASCII", {.charset = Charset::Ascii}},
      {"80x25 code page 437 on a plain ANSI terminal",
       {.charset = Charset::Cp437, .plainAnsi = true}},
      {"80x25 without background colour erase", {.backgroundColourErase = false}},
      {"100x30", {.rows = 30, .columns = 100}},
      {"100x30 without background colour erase",
       {.backgroundColourErase = false, .rows = 30, .columns = 100}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // A fixed seed replays the same operations for each case, so a failing round can be
    // reproduced.
    std::mt19937 random(20240601);
    const auto pick = [&random](int low, int high) {
      return std::uniform_int_distribution<int>(low, high)(random);
    };
    ScreenBuffer screen;
    Renderer renderer(c.options);
    VirtualTerminal terminal(c.options.rows, c.options.columns, EncodingOf(c.options));
    for (int round = 0; round < 300; ++round) {
      for (int step = pick(1, 6); step > 0; --step) {
        switch (pick(0, 9)) {
          case 0:
            // These ranges stay within the legal limits: foreground 0 to 31, background 0 to 15.
            screen.SetColours(pick(0, 31), pick(0, 15));
            break;
          case 1:
            // The screen is cleared only one time in ten within this branch, so content builds up
            // across rounds.
            if (pick(0, 9) == 0) screen.ClearScreen();
            break;
          case 2:
            screen.LocateCursor(pick(1, 25), pick(1, 80), 1, pick(0, 7), 7);
            break;
          case 3:
            // Hides the cursor and keeps its position.
            screen.LocateCursor(std::nullopt, std::nullopt, 0);
            break;
          case 4:
          case 5: {
            std::string text(pick(0, 90), ' ');
            // About three bytes in four are printable ASCII, and the rest can be any byte,
            // controls and high bytes included; lengths up to 90 exceed a row and force wrapping
            // and scrolling.
            for (char& b : text) b = static_cast<char>(pick(0, 3) ? pick(32, 126) : pick(0, 255));
            if (pick(0, 1)) {
              screen.PrintLine(text);
            } else {
              screen.PrintText(text);
            }
            break;
          }
          default:
            screen.LocateCursor(pick(1, 25), pick(1, 80));
            // A short run of one repeated byte at a random place.
            screen.PrintText(std::string(pick(1, 12), static_cast<char>(pick(0, 255))));
            break;
        }
      }
      const std::string bytes = Show(renderer, screen, terminal);
      // ASSERT ends the case at the first round whose terminal differs, and the message names that
      // round.
      ASSERT_TRUE(
          ShowsScreen(terminal, screen, c.options.charset, c.options.rows, c.options.columns))
          << "round " << round;
      // The buffer may scroll, but the terminal must never scroll its own lines.
      ASSERT_EQ(terminal.ScrolledOffLines(), 0) << "the terminal scrolled";
      ASSERT_EQ(terminal.StrayControls(), 0) << "round " << round;
      if (c.options.charset == Charset::Ascii) {
        for (char b : bytes) ASSERT_LT(static_cast<unsigned char>(b), 0x80);
      }
      if (c.options.plainAnsi) {
        // Only cursor moves, erasing the screen, the cursor shown or hidden and SGR.
        static const std::regex kPlain(R"(\x1b\[([\d;]*[ABCDHJm]|\?25[hl]))");
        // Every ESC sent must begin one of the allowed sequences; the regex is matched against the
        // next 16 bytes, anchored at the ESC by match_continuous, and the failure message drops
        // the ESC so it prints readably.
        for (std::size_t at = bytes.find('\x1b'); at != std::string::npos;
             at = bytes.find('\x1b', at + 1)) {
          std::smatch match;
          const std::string rest = bytes.substr(at, 16);
          ASSERT_TRUE(
              std::regex_search(rest, match, kPlain, std::regex_constants::match_continuous))
              << "round " << round << ": " << rest.substr(1);
        }
      }
    }
    // Beyond the 80x25 screen the terminal keeps its own colours.
    if (c.options.rows > kScreenRows) {
      // One cell past each edge is checked: row 26 at column 1, and row 1 at column 81.
      EXPECT_EQ(terminal.CellAt(kScreenRows + 1, 1).background, -1);
      EXPECT_EQ(terminal.CellAt(1, kScreenColumns + 1).background, -1);
    }
  }
}

TEST(RendererTest, EscByteInATextCannotDriveTheTerminal) {
  // A settings file could hold any byte; each shows as its glyph, none acts.
  ScreenBuffer screen;
  // An OSC, an erase and an SGR with raw CR, LF, BS, TAB, SO and DEL, followed by all 32 C0 bytes.
  std::string hostile = "\x1b]0;owned\a\x1b[2J\x1b[31mred\r\n\b\t\x0e\x7f";
  for (int b = 0; b < 32; ++b) hostile += static_cast<char>(b);
  for (Charset charset : {Charset::Utf8, Charset::Ascii, Charset::Cp437}) {
    SCOPED_TRACE(static_cast<int>(charset));
    screen.ClearScreen();
    screen.LocateCursor(10, 1);
    screen.PrintText(hostile);
    // Cp437 is paired with plainAnsi, as in the other tests.
    const RenderOptions options{.charset = charset, .plainAnsi = charset == Charset::Cp437};
    Renderer renderer(options);
    VirtualTerminal terminal(25, 80, EncodingOf(options));
    Show(renderer, screen, terminal);
    EXPECT_TRUE(ShowsScreen(terminal, screen, charset));
    // Cell 10,1 holds the ESC byte, which must arrive as one glyph: U+2190 in UTF-8, "<" in the
    // other two charsets.
    EXPECT_EQ(terminal.CellAt(10, 1).text, charset == Charset::Utf8 ? "\u2190" : "<");
    // The BEL bytes in the text must not ring.
    EXPECT_EQ(terminal.Bells(), 0);
    EXPECT_EQ(terminal.StrayControls(), 0);
  }
}

// The cases show the mapping: PC 1, 3, 4 and 6 become ANSI blue, cyan, red and yellow; 8 to 15 use
// the bright 90 range; foregrounds 16 to 31 add blink (5) to the colour 16 lower; backgrounds
// above 7 drop to their low colour, so 9 is sent as 44.
TEST(RendererTest, PcColoursShowAsTheirAnsiColours) {
  struct {
    int foreground, background;
    std::string_view sgr;  // what the terminal is told
  } kCases[] = {
      {15, 1, "\x1b[0;97;44m"},   {14, 0, "\x1b[0;93;40m"}, {4, 6, "\x1b[0;31;43m"},
      {3, 7, "\x1b[0;36;47m"},    {8, 0, "\x1b[0;90;40m"},  {17, 2, "\x1b[0;5;34;42m"},
      {30, 9, "\x1b[0;5;93;44m"},  // background 9 shows as 1
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.sgr);
    ScreenBuffer screen;
    screen.SetColours(c.foreground, c.background);
    screen.ClearScreen();
    screen.PrintText("X");
    // The second character is printed in other colours, so the case colours are not the only ones
    // in the frame.
    screen.SetColours(7, 0);
    screen.PrintText("Y");
    Renderer renderer({});
    VirtualTerminal terminal(25, 80);
    const std::string bytes = Show(renderer, screen, terminal);
    // The case SGR must come directly before the home-and-clear, starting at byte 6 of the frame.
    EXPECT_EQ(bytes.find(std::string(c.sgr) + "\x1b[H\x1b[2J"), 6u) << bytes;
    EXPECT_TRUE(ShowsScreen(terminal, screen, Charset::Utf8));
  }
}

TEST(RendererTest, CursorShapeFollowsTheScanLinesAndIsSentOnlyOnChange) {
  struct {
    int start, stop;
    std::string_view decscusr, linuxForm;
    int emulatedShape;
  } kCases[] = {
      {6, 7, "\x1b[3 q", "\x1b[?2c", 2}, {4, 7, "\x1b[1 q", "\x1b[?6c", 1},
      {7, 7, "\x1b[3 q", "\x1b[?2c", 2}, {0, 7, "\x1b[1 q", "\x1b[?6c", 1},
      {7, 0, "\x1b[1 q", "\x1b[?6c", 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.decscusr);
    for (bool linuxConsole : {false, true}) {
      ScreenBuffer screen;
      Renderer renderer({.linuxCursor = linuxConsole});
      VirtualTerminal terminal(25, 80);
      screen.LocateCursor(5, 5, 1, c.start, c.stop);
      const std::string first = Show(renderer, screen, terminal);
      EXPECT_NE(first.find(linuxConsole ? c.linuxForm : c.decscusr), std::string::npos);
      if (!linuxConsole) {
        EXPECT_EQ(static_cast<int>(terminal.Cursor().shape), c.emulatedShape);
      }
      // A second render of the same screen sends nothing, not even the shape again.
      EXPECT_EQ(renderer.Render(screen, 0), "");
      // The hand-back shows the cursor, resets its shape, resets the cursor colour with OSC 112
      // except on the Linux console, and resets SGR.
      const std::string handBack = renderer.HandBack();
      EXPECT_EQ(handBack, linuxConsole ? "\x1b[?25h\x1b[?0c\x1b[0m"
                                       : "\x1b[?25h\x1b[0 q\x1b]112\x1b\\\x1b[0m");
    }
  }
  // A program that never showed its cursor leaves the terminal's shape alone.
  Renderer untouched({});
  // Without a shape ever sent, the hand-back only shows the cursor and resets SGR.
  EXPECT_EQ(untouched.HandBack(), "\x1b[?25h\x1b[0m");
}

TEST(TerminalModesTest, SetUpModesAreEachUndoneByTheHandBack) {
  TerminalModes modes(false);
  const std::string setUp = modes.SetUp();
  // The setup includes application cursor key mode.
  EXPECT_NE(setUp.find("\x1b[?1h"), std::string::npos);
  EXPECT_TRUE(e2e::UndoesEveryMode(setUp + modes.HandBack()));
  // Handed back once: a second hand-back restores nothing again.
  EXPECT_EQ(modes.HandBack(), "");
  // A plain ANSI terminal is switched into nothing and asked nothing.
  TerminalModes plain(true);
  // The setup, the query and the hand-back are all empty.
  EXPECT_EQ(plain.SetUp() + plain.AskKeyboardProtocol() + plain.HandBack(), "");
}

TEST(TerminalModesTest, KeyboardProtocolIsPoppedOnlyWhenPushed) {
  TerminalModes modes(false);
  // A keyboard protocol query followed by a device attributes request.
  EXPECT_EQ(modes.AskKeyboardProtocol(), "\x1b[?u\x1b[c");
  // Before any push, the hand-back holds no pop.
  EXPECT_EQ(modes.HandBackBytes().find("\x1b[<u"), std::string::npos);
  const std::string push = modes.PushKeyboardFlags();
  EXPECT_EQ(push, "\x1b[>1u");
  EXPECT_TRUE(e2e::UndoesEveryMode(push + modes.HandBack()));
}

TEST(RendererTest, CursorIsPlacedAgainWhereItWas) {
  ScreenBuffer screen = BuildForm();
  Renderer renderer({});
  // With no frame rendered yet, there is no position to restore.
  EXPECT_EQ(renderer.PlaceCursorAgain(), "") << "nothing known before the first frame";
  VirtualTerminal terminal(25, 80);
  Show(renderer, screen, terminal);
  EXPECT_EQ(renderer.PlaceCursorAgain(), "\x1b[3;35H");
}

TEST(RendererTest, CursorTakesTheColourOfTheTextUnderIt) {
  for (bool linuxConsole : {false, true}) {
    SCOPED_TRACE(linuxConsole ? "Linux console" : "xterm");
    // The Linux console would print an OSC's text: it keeps its own cursor colour.
    const auto osc = [&](const char* text) { return linuxConsole ? "" : std::string(text); };
    ScreenBuffer screen;
    Renderer renderer({.linuxCursor = linuxConsole});
    VirtualTerminal terminal(25, 80);
    screen.SetColours(15, 1);
    screen.ClearScreen();
    screen.SetColours(14, 0);
    screen.LocateCursor(3, 35);
    screen.PrintText("  ");
    screen.LocateCursor(3, 35, 1, 6, 7);
    const std::string first = Show(renderer, screen, terminal);
    // find equals rfind, so OSC 12 appears at most once; on the Linux console both are npos.
    EXPECT_EQ(first.find("\x1b]12;"), first.rfind("\x1b]12;"));
    // Yellow 14 is sent as rgb ff/ff/55.
    EXPECT_EQ(first.find("\x1b]12;rgb:ff/ff/55\x1b\\") != std::string::npos, !linuxConsole);
    screen.LocateCursor(3, 36);
    // Moving within cells of the same colour sends no OSC.
    EXPECT_EQ(renderer.Render(screen, 0).find("\x1b]"), std::string::npos) << "same colour";
    screen.LocateCursor(1, 1);
    // Moving home over the white-on-blue clear costs "\x1b[H", plus the new cursor colour where
    // OSCs are allowed.
    EXPECT_EQ(renderer.Render(screen, 0), "\x1b[H" + osc("\x1b]12;rgb:ff/ff/ff\x1b\\"));
    EXPECT_EQ(renderer.HandBack(), (linuxConsole ? "\x1b[?25h\x1b[?0c" : "\x1b[?25h\x1b[0 q") +
                                       osc("\x1b]112\x1b\\") + "\x1b[0m");
  }
}

TEST(RendererTest, BellsAndHiddenCursor) {
  ScreenBuffer screen;
  Renderer renderer({});
  VirtualTerminal terminal(25, 80);
  // Two pending bells ring in the first frame; a default buffer's cursor is hidden.
  Show(renderer, screen, terminal, 2);
  EXPECT_EQ(terminal.Bells(), 2);
  EXPECT_FALSE(terminal.Cursor().visible);
  // With nothing else changed, a later render sends only the bell.
  EXPECT_EQ(renderer.Render(screen, 1), "\a");
}

TEST(RendererTest, UpdatingMessageThatScrollsMovesTheWholeScreenUp) {
  ScreenBuffer screen = BuildForm();
  Renderer renderer({});
  VirtualTerminal terminal(25, 80);
  Show(renderer, screen, terminal);
  screen.SetColours(kWhiteOnBlue[0], kWhiteOnBlue[1]);
  // Visibility 0 hides the cursor; 59 characters from column 30 would reach column 88, so the
  // buffer scrolls rows 1 to 24 up, and the terminal must follow.
  screen.LocateCursor(24, 30, 0);
  screen.PrintText("Updating " + std::string(50, 'N'));
  const std::string bytes = Show(renderer, screen, terminal);
  EXPECT_TRUE(ShowsScreen(terminal, screen, Charset::Utf8));
  std::printf("scrolled \"Updating \" frame: %zu bytes\n", bytes.size());
}

// Joins a row's cell texts and trims trailing spaces; on an all-blank row find_last_not_of gives
// npos, and npos + 1 wraps to 0, so the result is "".
std::string RowText(const VirtualTerminal& terminal, int row, int columns) {
  std::string text;
  for (int column = 1; column <= columns; ++column) text += terminal.CellAt(row, column).text;
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(RendererTest, SmallerTerminalShowsTheSizesInsteadOfACutForm) {
  const struct {
    int rows, columns;
    std::vector<std::string> lines;
  } kCases[] = {
      {20, 60, {"The form needs a window of 80x25; this one is 60x20."}},
      {25, 79, {"The form needs a window of 80x25; this one is 79x25."}},
      {24, 80, {"The form needs a window of 80x25; this one is 80x24."}},
      {5, 20, {"The form needs a", "window of 80x25;", "this one is 20x5."}},
      {2, 12, {"The form", "needs a"}},
  };
  // The message is wrapped at spaces to the window width and cut where rows run out; at 12x2 only
  // "The form" and "needs a" remain.
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
    ScreenBuffer screen = BuildForm();
    Renderer renderer({.rows = c.rows, .columns = c.columns});
    VirtualTerminal small(c.rows, c.columns);
    Show(renderer, screen, small);
    for (int row = 1; row <= c.rows; ++row) {
      const std::size_t line = static_cast<std::size_t>(row - 1);
      EXPECT_EQ(RowText(small, row, c.columns), line < c.lines.size() ? c.lines[line] : "");
    }
    EXPECT_FALSE(small.Cursor().visible);
    EXPECT_EQ(small.ScrolledOffLines(), 0);
    // Typing goes on unseen; only bells come through.
    screen.LocateCursor(21, 22);
    screen.PrintText("typed");
    // A change the small window cannot show sends nothing; only the bell comes through.
    EXPECT_EQ(renderer.Render(screen, 1), "\a");
  }
}

TEST(RendererTest, ResizeRedrawsWholeAndForgetScreenDistrustsTheCursor) {
  ScreenBuffer screen = BuildForm();
  Renderer renderer({});
  VirtualTerminal small(20, 60);
  // Resize is called before the first frame, so the frame is drawn for 60x20.
  renderer.Resize(20, 60);
  Show(renderer, screen, small);

  VirtualTerminal restored(25, 80);
  // Growing back to 80x25 must redraw the whole form on a blank terminal.
  renderer.Resize(25, 80);
  Show(renderer, screen, restored);
  EXPECT_TRUE(ShowsScreen(restored, screen, Charset::Utf8));

  // After ForgetScreen, the cursor column is unknown.
  renderer.ForgetScreen();
  EXPECT_EQ(renderer.CursorColumn(), std::nullopt);
  // Text written by something else must be covered by the next render.
  restored.Feed("\r\nsomething written behind the renderer's back");
  Show(renderer, screen, restored);
  EXPECT_TRUE(ShowsScreen(restored, screen, Charset::Utf8));
}

}  // namespace
}  // namespace dezaridu
