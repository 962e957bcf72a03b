// Editing sessions driven with an xterm's keys, each checked against the exact bytes of
// both settings files afterwards: the three ways to end, the bankrupt rule of field 7,
// values cut to their fields, and the comments file left alone when the first winning
// comment is empty.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "e2e/form_screen.h"
#include "e2e/pty_session.h"
#include "e2e/virtual_terminal.h"
#include "scratch_dir.h"

namespace dezaridu::e2e {
namespace {

using namespace keys;

const std::vector<std::string> kConfig = {
    "C:\\BBS\\DOOR.SYS", "The Board", "John", "Smith", "5", "100", "NOBANKRUPT",
};
const std::vector<std::string> kComments = {
    "Win one",  "Win two",  "Win three",  "Win four",  "Win five",
    "Loss one", "Loss two", "Loss three", "Loss four", "Loss five",
};
// Eleven lines: no save of this program leaves a file like it.
const std::string kOldCommentsBytes = Lines(kComments) + "an eleventh line\r\n";

// Field widths in file order: the seven settings, then the ten comments.
constexpr std::size_t kConfigWidths[] = {40, 40, 20, 20, 3, 3};
constexpr std::size_t kCommentWidth = 55;

// What the Esc end saves: every value at its field's full width.
std::string PaddedConfig(std::vector<std::string> values) {
  for (std::size_t i = 0; i < 6; ++i) values[i] = Padded(values[i], kConfigWidths[i]);
  return Lines(values);
}
std::string PaddedComments(std::vector<std::string> values) {
  for (std::string& value : values) value = Padded(value, kCommentWidth);
  return Lines(values);
}

// Config lines 1-6 as given, line 7 as `bankrupt`.
std::vector<std::string> ConfigWith(std::vector<std::string> values, const std::string& bankrupt) {
  values[6] = bankrupt;
  return values;
}

// One run: files written before it (nullopt: missing), keys typed once the form waits, and
// the bytes both files hold afterwards.
struct Session {
  const char* what;
  std::optional<std::string> config;
  std::optional<std::string> comments;
  std::string keys;
  std::string savedConfig;
  std::string savedComments;
  int bells = 0;
};

void RunSession(const Session& c) {
  SCOPED_TRACE(c.what);
  ScratchDir dir;
  if (c.config) dir.Write("MG.CFG", *c.config);
  if (c.comments) dir.Write("MG.TXT", *c.comments);
  PtySession session(EditorOptions(dir));
  ASSERT_TRUE(session.WaitFor(EditingBegun)) << session.Dump();
  ASSERT_TRUE(session.WaitUntilBlocked()) << session.Dump();
  // Typed ahead in one go, as a fast typist or a paste would; a lone Esc comes last.
  session.SendKeys(c.keys);
  auto status = session.WaitForExit();
  ASSERT_TRUE(status) << "editing did not end\n" << session.Dump();
  EXPECT_EQ(status->Describe(), "exit 0") << session.Dump();
  EXPECT_EQ(dir.Read("MG.CFG"), c.savedConfig) << session.Dump();
  EXPECT_EQ(dir.Read("MG.TXT"), c.savedComments) << session.Dump();
  EXPECT_EQ(session.Screen().Bells(), c.bells);
}

TEST(EditingTest, ThreeWaysToEnd) {
  const Session kCases[] = {
      {"every editing key, Enter on the last field", Lines(kConfig), Lines(kComments),
       // Field 1: append, then Del and Backspace in the middle.
       std::string(kEnd) + "X" + kLeft + kLeft + kDel + kBackspace +
           // Field 2: insert at the front, then overwrite after the end.
           kDown + kIns + "Old " + kIns + kEnd + "s" +
           // Copy field 3, clear field 4 and type a new name.
           kDown + kCtrlF4 + kDown + kCtrlF3 + "Doe" +
           // Digits refuse a letter with a beep; field 7 becomes "B".
           kDown + "1a2" + kDown + "2" + kDown + "B" +
           // Paste the 20 wide copy into the 55 wide first winning comment.
           kDown + kCtrlF5 + kUp + kDown + kDown + kEnd + "!" +
           // Back to field 1's first column, End then Home.
           kPgUp + kEnd + kHome + "D" +
           // Enter on the second-to-last field moves on; on the last it ends.
           kPgDn + kUp + kEnter + kCtrlF3 + "Gone" + kEnter,
       Lines({"D:\\BBS\\DOOR.SX", "Old The Boards", "John", "Doe", "12", "200", "BANKRUPT"}),
       Lines({"John", "Win two!", "Win three", "Win four", "Win five", "Loss one", "Loss two",
              "Loss three", "Loss four", "Gone"}),
       1},
      {"Ctrl-F10 on field 2, both files missing", std::nullopt, std::nullopt,
       std::string("BBS.DAT") + kDown + "My BBS" + kDown + " Ann" + kUp + kCtrlF10,
       // Leading blanks stay; the empty first winning comment writes no comments.
       Lines({"BBS.DAT", "My BBS", " Ann", "", "", "", "NOBANKRUPT"}), ""},
      {"Esc on the last field", Lines(kConfig), Lines(kComments),
       Repeat(kDown, 2) + kCtrlF3 + "Ann" + kPgDn + kCtrlF3 + "Bye" + kEsc,
       PaddedConfig({"C:\\BBS\\DOOR.SYS", "The Board", "Ann", "Smith", "5", "100", "NOBANKRUPT"}),
       PaddedComments({"Win one", "Win two", "Win three", "Win four", "Win five", "Loss one",
                       "Loss two", "Loss three", "Loss four", "Bye"})},
  };
  for (const Session& c : kCases) RunSession(c);
}

TEST(EditingTest, BankruptOnlyForACapitalB) {
  const std::string toField7 = Repeat(kDown, 6);
  const Session kCases[] = {
      {"B typed", Lines(kConfig), Lines(kComments), toField7 + "B" + kCtrlF10,
       Lines(ConfigWith(kConfig, "BANKRUPT")), Lines(kComments)},
      {"b typed", Lines(ConfigWith(kConfig, "BANKRUPT")), Lines(kComments),
       toField7 + "b" + kCtrlF10, Lines(kConfig), Lines(kComments)},
      {"blanked with Del", Lines(ConfigWith(kConfig, "BANKRUPT")), Lines(kComments),
       toField7 + kDel + kCtrlF10, Lines(kConfig), Lines(kComments)},
      {"BANKRUPT kept as its B", Lines(ConfigWith(kConfig, "BANKRUPT")), Lines(kComments), kCtrlF10,
       Lines(ConfigWith(kConfig, "BANKRUPT")), Lines(kComments)},
      {"any other word", Lines(ConfigWith(kConfig, "BOGUS")), Lines(kComments), kCtrlF10,
       Lines(ConfigWith(kConfig, "BANKRUPT")), Lines(kComments)},
      {"B with Esc", Lines(kConfig), Lines(kComments), toField7 + "B" + kEsc,
       PaddedConfig(ConfigWith(kConfig, "BANKRUPT")), PaddedComments(kComments)},
  };
  for (const Session& c : kCases) RunSession(c);
}

TEST(EditingTest, ValuesLongerThanTheirFieldsAreSavedCut) {
  const std::string path = "C:\\" + std::string(40, 'P') + "\\DOOR.SYS";
  const std::string comment = std::string(55, 'W') + " lost";
  const std::vector<std::string> longConfig = {path,  std::string(41, 'N'), "John", "Smith", "1234",
                                               "100", "NOBANKRUPT"};
  std::vector<std::string> longComments = kComments;
  longComments[0] = comment;
  longComments[9] = comment;
  std::vector<std::string> cutConfig = longConfig;
  cutConfig[0] = path.substr(0, 40);
  cutConfig[1] = std::string(40, 'N');
  cutConfig[4] = "123";
  std::vector<std::string> cutComments = longComments;
  cutComments[0] = cutComments[9] = std::string(55, 'W');
  const Session kCases[] = {
      {"Ctrl-F10", Lines(longConfig), Lines(longComments), kCtrlF10, Lines(cutConfig),
       Lines(cutComments)},
      {"Esc", Lines(longConfig), Lines(longComments), kEsc, PaddedConfig(cutConfig),
       PaddedComments(cutComments)},
      // Insert typing pushes the cut text's last characters out of the field for good.
      {"insert typing at the front", Lines(longConfig), Lines(longComments),
       std::string(kIns) + "ab" + kCtrlF10,
       Lines(
           {"ab" + path.substr(0, 38), cutConfig[1], "John", "Smith", "123", "100", "NOBANKRUPT"}),
       Lines(cutComments)},
  };
  for (const Session& c : kCases) RunSession(c);
}

TEST(EditingTest, EmptyFirstWinningCommentLeavesTheCommentsFile) {
  // Blank the first winning comment, then edit the second.
  const std::string edits = Repeat(kDown, 7) + kCtrlF3 + kDown + kCtrlF3 + "New";
  std::vector<std::string> edited = kComments;
  edited[0] = "";
  edited[1] = "New";
  const Session kCases[] = {
      {"Ctrl-F10", Lines(kConfig), kOldCommentsBytes, edits + kCtrlF10, Lines(kConfig),
       kOldCommentsBytes},
      {"Enter on the last field", Lines(kConfig), kOldCommentsBytes, edits + kPgDn + kEnter,
       Lines(kConfig), kOldCommentsBytes},
      // Handed back at full width the blank comment is not empty: the file is written.
      {"Esc", Lines(kConfig), kOldCommentsBytes, edits + kEsc, PaddedConfig(kConfig),
       PaddedComments(edited)},
  };
  for (const Session& c : kCases) RunSession(c);
}

TEST(EditingTest, EscOnTheSysopLastNameBeeps) {
  ScratchDir dir;
  PtySession session(EditorOptions(dir));
  ASSERT_TRUE(session.WaitFor(EditingBegun)) << session.Dump();
  ASSERT_TRUE(session.WaitUntilBlocked()) << session.Dump();
  const VirtualTerminal& t = session.Screen();

  session.SendKeys(Repeat(kDown, 3) + kEsc);
  // The Esc is told from a sequence by the silence after it: nothing more is typed until
  // its beep has sounded.
  ASSERT_TRUE(session.WaitFor([](const VirtualTerminal& v) { return v.Bells() == 1; }))
      << session.Dump();
  ASSERT_TRUE(session.WaitFor(CursorAt(6, 35))) << session.Dump();
  session.SendKeys("X");
  ASSERT_TRUE(session.WaitFor(CursorAt(6, 36))) << "editing did not go on\n" << session.Dump();
  EXPECT_EQ(t.Text(6, 35, 1), "X");

  session.SendKeys(std::string(kDown) + kEsc);
  auto status = session.WaitForExit();
  ASSERT_TRUE(status) << "Esc on field 5 did not end editing\n" << session.Dump();
  EXPECT_EQ(status->Describe(), "exit 0");
  EXPECT_EQ(t.Bells(), 1);
  EXPECT_EQ(dir.Read("MG.CFG"), PaddedConfig({"", "", "", "X", "", "", "NOBANKRUPT"}));
  EXPECT_EQ(dir.Read("MG.TXT"), PaddedComments(std::vector<std::string>(10)));
}

}  // namespace
}  // namespace dezaridu::e2e
