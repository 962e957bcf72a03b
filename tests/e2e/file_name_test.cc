// The name on the command line is upper-cased, but where files differ only in letter case
// the one spelt as typed is edited.
#include <gtest/gtest.h>

#include <string>

#include "e2e/form_screen.h"
#include "e2e/program_under_test.h"
#include "e2e/pty_session.h"
#include "e2e/virtual_terminal.h"
#include "scratch_dir.h"

namespace dezaridu::e2e {
namespace {

// Line 7 reads back as "BANKRUPT" once saved, which tells a saved file from the others.
std::string SevenLines(const std::string& first, const std::string& seventh = "Broke") {
  return first + "\r\nb\r\nc\r\nd\r\n5\r\n100\r\n" + seventh + "\r\n";
}

TEST(FileName, TheSpellingAsTypedComesBeforeOtherLetterCases) {
  ScratchDir dir;
  dir.Write("case.cfg", SevenLines("typed"));
  dir.Write("Case.cfg", SevenLines("first in byte order"));
  dir.Write("cAse.cfg", SevenLines("another"));
  SessionOptions options;
  options.argv = {EditorUnderTest(DEZARIDU_BINARY), "case.cfg"};
  options.workingDirectory = dir.Path();
  PtySession session(options);
  // Field 1 shows the first line of the file that was loaded.
  ASSERT_TRUE(session.WaitFor([](const VirtualTerminal& t) {
    return t.RowText(3).find("typed") != std::string::npos;
  })) << session.Dump();
  session.SendKeys(keys::kCtrlF10);
  auto status = session.WaitForExit();
  ASSERT_TRUE(status) << session.Dump();
  EXPECT_EQ(status->Describe(), "exit 0") << session.Dump();
  // Saved where it came from; the others untouched.
  EXPECT_EQ(dir.Read("case.cfg"), SevenLines("typed", "BANKRUPT"));
  EXPECT_EQ(dir.Read("Case.cfg"), SevenLines("first in byte order"));
  EXPECT_EQ(dir.Read("cAse.cfg"), SevenLines("another"));
  EXPECT_FALSE(dir.Read("CASE.CFG").has_value());
}

}  // namespace
}  // namespace dezaridu::e2e
