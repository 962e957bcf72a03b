// The terminals beyond the xterm family, as a sysop meets them: a BBS client that draws
// code page 437 and sends keys of its own, an SCO console's keys, and typed text that is
// not ASCII.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/form_screen.h"
#include "e2e/pty_session.h"
#include "e2e/virtual_terminal.h"
#include "scratch_dir.h"

namespace dezaridu::e2e {
namespace {

// SyncTERM's keys, from its own key table.
namespace syncterm {
constexpr char kHome[] = "\x1b[H";
constexpr char kEnd[] = "\x1b[K";
constexpr char kPgUp[] = "\x1b[V";
constexpr char kPgDn[] = "\x1b[U";
constexpr char kIns[] = "\x1b[@";
constexpr char kDel[] = "\x7f";
constexpr char kBackspace[] = "\b";
constexpr char kF5[] = "\x1bOt";
}  // namespace syncterm

const std::vector<std::string> kConfig = {
    "C:\\BBS\\GAME.DAT",
    "Caf\x82 \xB0\xB1\xB2\xDB \xC9\xCD\xBB BBS",  // bytes from 128 up, drawn by the terminal
    "A\x1b"
    "B\x07"
    "C",  // ESC and BEL, which must not reach it as they are
    "Smith",
    "5",
    "100",
    "BANKRUPT"};
const std::vector<std::string> kComments = {"Won!", "", "", "", "", "", "", "", "", "Lost."};

SessionOptions BbsSession(const ScratchDir& dir, const std::string& term) {
  dir.Write("mg.cfg", Lines(kConfig));
  dir.Write("MG.TXT", Lines(kComments));
  SessionOptions options = EditorOptions(dir);
  options.term = term;
  options.encoding = TerminalEncoding::Cp437;
  return options;
}

TEST(TerminalsTest, SyncTermGetsCodePage437AndItsKeysWork) {
  ScratchDir dir;
  PtySession session(BbsSession(dir, "syncterm"));
  ASSERT_TRUE(session.WaitFor(EditingBegun)) << session.Dump();
  ASSERT_TRUE(session.WaitUntilBlocked()) << session.Dump();

  // The form as code page 437 bytes: the rules as 0xCD, a field's bytes as they are, ESC
  // and BEL as stand-ins; nothing in UTF-8 and no control byte that would act.
  const std::string& output = session.Output();
  EXPECT_NE(output.find(std::string(80, '\xCD')), std::string::npos);
  EXPECT_NE(output.find(kConfig[1]), std::string::npos);
  EXPECT_NE(output.find("A<B*C"), std::string::npos);
  EXPECT_EQ(output.find("\xE2\x95\x90"), std::string::npos) << "a rule in UTF-8";
  EXPECT_EQ(session.Screen().StrayControls(), 0);
  EXPECT_EQ(session.Screen().Bells(), 0);
  std::vector<std::string> shown = kConfig;
  shown[2] = "A<B*C";
  shown[6] = "B";
  shown.insert(shown.end(), kComments.begin(), kComments.end());
  EXPECT_TRUE(ScreenMatches(session.Screen(), ExpectedForm(shown)));
  // None of the xterm family's modes, questions or cursor shapes.
  for (const char* sequence : {"\x1b[?1h", "\x1b=", "\x1b[?1036", "\x1b[?u", "\x1b]", " q"}) {
    EXPECT_EQ(output.find(sequence), std::string::npos) << sequence + 1;
  }

  using namespace syncterm;
  session.SendKeys(std::string(kEnd) + "X" + kHome + kIns + "Y" + kIns + kDel + kF5 + kBackspace +
                   kPgDn + "Z" + kPgUp + kPgDn + keys::kEnter);
  const auto status = session.WaitForExit();
  ASSERT_TRUE(status) << session.Dump();
  EXPECT_EQ(status->Describe(), "exit 0");
  std::vector<std::string> saved = kConfig;
  saved[0] = ":\\BBS\\GAME.DATX";
  EXPECT_EQ(dir.Read("mg.cfg"), Lines(saved));
  EXPECT_EQ(dir.Read("MG.TXT"), Lines({"Won!", "", "", "", "", "", "", "", "", "Zost."}));
}

// The SCO console's keys, with Ctrl-F3, Ctrl-F4, Ctrl-F5 and Ctrl-F10 among them: from the
// terminal's own table, and where it has one, its terminfo entry.
TEST(TerminalsTest, ScoConsoleKeysWork) {
  for (const char* term : {"scoansi", "cons25"}) {
    SCOPED_TRACE(term);
    ScratchDir dir;
    SessionOptions options = BbsSession(dir, term);
    options.erase = '\b';
    PtySession session(options);
    ASSERT_TRUE(session.WaitFor(EditingBegun)) << session.Dump();
    // Ctrl-F4 copies field 1, Ctrl-F5 pastes it into field 2; Ins and Del; Ctrl-F3 clears
    // field 4; PgDn and PgUp; Ctrl-F10 ends.
    session.SendKeys(
        "\x1b[n"
        "\x1b[B"
        "\x1b[o"
        "\x1b[B"
        "\x1b[L"
        "Q"
        "\x1b[L"
        "\x7f"
        "\x1b[F"
        "!"
        "\x1b[B"
        "\x1b[m"
        "\x1b[G"
        "Z"
        "\x1b[I"
        "\x1b[t");
    const auto status = session.WaitForExit();
    ASSERT_TRUE(status) << session.Dump();
    EXPECT_EQ(dir.Read("mg.cfg"), Lines({kConfig[0], kConfig[0],
                                         "Q\x1b"
                                         "B\x07"
                                         "C!",
                                         "", "5", "100", "BANKRUPT"}));
    EXPECT_EQ(dir.Read("MG.TXT"), Lines({"Won!", "", "", "", "", "", "", "", "", "Zost."}));
  }
}

// Text typed in a UTF-8 terminal is saved as the bytes of code page 437; a character it
// lacks beeps and changes nothing.
TEST(TerminalsTest, TypedTextBeyondAsciiIsSavedAsCodePage437) {
  ScratchDir dir;
  PtySession session(EditorOptions(dir));
  ASSERT_TRUE(session.WaitFor(EditingBegun)) << session.Dump();
  session.SendKeys(std::string(keys::kDown) + "Caf\u00e9 \u00bd price \u2591\u2592\u2593");
  ASSERT_TRUE(session.WaitFor(CursorAt(kFields[1].row, kFields[1].column + 16))) << session.Dump();
  EXPECT_EQ(session.Screen().Text(kFields[1].row, kFields[1].column, 16),
            "Caf\u00e9 \u00bd price \u2591\u2592\u2593");
  session.SendKeys("\u20ac");
  ASSERT_TRUE(session.WaitFor([](const VirtualTerminal& t) { return t.Bells() == 1; }))
      << session.Dump();
  session.SendKeys(keys::kCtrlF10);
  const auto status = session.WaitForExit();
  ASSERT_TRUE(status) << session.Dump();
  EXPECT_EQ(dir.Read("MG.CFG"),
            Lines({"", "Caf\x82 \xAB price \xB0\xB1\xB2", "", "", "", "", "NOBANKRUPT"}));
  EXPECT_EQ(session.Screen().Bells(), 1);
}

}  // namespace
}  // namespace dezaridu::e2e
