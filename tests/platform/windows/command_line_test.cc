// The command tail out of Windows' command line.
#include "platform/windows/command_line.h"

#include <gtest/gtest.h>

#include <string>

namespace dezaridu::windows {
namespace {

// The tail keeps everything after the program's name, leading blanks and tabs included. A quoted
// name ends at its closing quote, and with no closing quote the tail is empty. A character with no
// single-byte form, an unpaired surrogate included, becomes '?'.
TEST(CommandLineTest, TailAfterTheProgramsNameAsTyped) {
  const struct {
    std::u16string_view line;
    std::string tail;
  } kCases[] = {
      {u"dezaridu.exe MG.CFG", " MG.CFG"},
      {u"dezaridu", ""},
      {u"dezaridu ", " "},
      {u"\"C:\\Program Files\\dezaridu\\dezaridu.exe\" mg.cfg", " mg.cfg"},
      {u"\"C:\\no closing quote\\dezaridu.exe mg.cfg", ""},
      {u"dezaridu.exe   two  blanks ", "   two  blanks "},
      {u"dezaridu \"A B.CFG\"", " \"A B.CFG\""},
      {u"dezaridu\tMG.CFG", "\tMG.CFG"},
      {u"dezaridu CAF\u00C9.CFG", " CAF\x90.CFG"},
      {u"dezaridu \u20AC.CFG", " ?.CFG"},
      {u"dezaridu \U0001F600.CFG", " ?.CFG"},
      {u"dezaridu \xD83D.CFG", " ?.CFG"},
  };
  for (const auto& c : kCases) {
    // The message narrows each UTF-16 unit to a char, which is only readable for ASCII lines.
    EXPECT_EQ(CommandTail(c.line), c.tail) << std::string(c.line.begin(), c.line.end());
  }
}

}  // namespace
}  // namespace dezaridu::windows
