// `--help`, `-h`, `/?` and `--version` answer on standard output and end, with nothing
// drawn and nothing created; every other command line still names the file to edit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/form_screen.h"
#include "e2e/program_under_test.h"
#include "e2e/pty_session.h"
#include "e2e/virtual_terminal.h"
#include "scratch_dir.h"

namespace dezaridu::e2e {
namespace {

SessionOptions Options(const ScratchDir& dir, const std::vector<std::string>& arguments) {
  SessionOptions options;
  options.argv = {EditorUnderTest(DEZARIDU_BINARY)};
  options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
  options.workingDirectory = dir.Path();
  return options;
}

std::string Describe(const std::optional<ExitStatus>& status) {
  return status ? status->Describe() : "still running";
}

TEST(HelpAndVersionTest, EachWordPrintsItsTextAndCreatesNothing) {
  struct {
    std::string word;
    std::vector<std::string> lines;  // the first lines of the screen
  } kCases[] = {
      {"--help", {"Usage: dezaridu NAME.CFG", ""}},
      {"-h", {"Usage: dezaridu NAME.CFG", ""}},
      {"/?", {"Usage: dezaridu NAME.CFG", ""}},
      {"--version", {"dezaridu " DEZARIDU_VERSION, ""}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.word);
    ScratchDir dir;
    PtySession session(Options(dir, {c.word}));
    EXPECT_EQ(Describe(session.WaitForExit()), "exit 0") << session.Dump();
    const VirtualTerminal& t = session.Screen();
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_EQ(t.RowText(static_cast<int>(i) + 1), c.lines[i]) << session.Dump();
    }
    // Plain text on the shell's screen: no colour, no clearing, no cursor moves, modes
    // untouched.
    EXPECT_EQ(session.Output().find('\x1b'), std::string::npos) << session.Dump();
    ASSERT_TRUE(session.ModesAtExit());
    EXPECT_EQ(DescribeModes(*session.ModesAtExit()), DescribeModes(session.ModesAtStart()));
    EXPECT_TRUE(dir.Entries().empty()) << dir.Entries().front() << " was created";
  }
}

TEST(HelpAndVersionTest, TextGoesToStandardOutput) {
  ScratchDir dir;
  SessionOptions options = Options(dir, {"--help"});
  options.standardOutput = Stream::ThroughPipe();
  PtySession session(options);
  EXPECT_EQ(Describe(session.WaitForExit()), "exit 0") << session.Dump();
  const std::string& text = session.StdoutPipeData();
  EXPECT_EQ(text.rfind("Usage: dezaridu NAME.CFG\n", 0), 0u) << text;
  EXPECT_NE(text.find("dezaridu(1)"), std::string::npos) << "no pointer to the manual page";
  EXPECT_NE(text.find("./-NAME"), std::string::npos) << "no word on names beginning with -";
  EXPECT_EQ(session.Output(), "") << "something went to the terminal itself";
}

// Only the exact words answer: other letter cases, other options and a word with more
// after it are file names, edited and saved as before.
TEST(HelpAndVersionTest, OtherWordsAreFileNames) {
  struct {
    std::vector<std::string> arguments;
    std::string file;
  } kCases[] = {
      {{"--HELP"}, "--HELP"},
      {{"-H"}, "-H"},
      {{"-x"}, "-X"},
      {{"--version", "now"}, "--VERSION NOW"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    ScratchDir dir;
    PtySession session(Options(dir, c.arguments));
    ASSERT_TRUE(session.WaitFor([](const VirtualTerminal& t) {
      return t.Cursor().visible && t.Cursor().row == 3 && t.Cursor().column == 35;
    })) << session.Dump();
    session.SendKeys(keys::kCtrlF10);
    EXPECT_EQ(Describe(session.WaitForExit()), "exit 0") << session.Dump();
    const std::string message = "Updating " + c.file;
    EXPECT_EQ(session.Screen().Text(24, 30, static_cast<int>(message.size())), message)
        << session.Dump();
    EXPECT_EQ(dir.Read(c.file).value_or("").substr(0, 2), "\r\n") << "not saved as " << c.file;
  }
}

}  // namespace
}  // namespace dezaridu::e2e
