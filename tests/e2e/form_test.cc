// The whole form on the emulated screen, cell by cell: every static text at its place in
// bright white on blue, the seventeen fields in yellow on black, and the cursor of each
// typing mode.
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

// `prefix` followed by a repeating pattern up to exactly `width` characters.
std::string FilledTo(std::string prefix, std::size_t width) {
  for (char c = 'a'; prefix.size() < width; c = c == 'z' ? 'a' : static_cast<char>(c + 1)) {
    prefix += c;
  }
  return prefix.substr(0, width);
}

// The bytes from `first` to `last`, inclusive.
std::string ByteRange(int first, int last) {
  std::string bytes;
  for (int b = first; b <= last; ++b) bytes += static_cast<char>(b);
  return bytes;
}

struct Settings {
  std::vector<std::string> config;    // the seven lines
  std::vector<std::string> comments;  // the ten lines
};

// Every value filled to its field's width; between them the comments hold every byte from
// 128 to 255 once, and the BBS name some of them among plain letters.
Settings FullSettings() {
  Settings s;
  s.config = {
      "C:\\BBS\\DOORS\\MARROWGATE\\PLAYERS\\DOOR.SYS",
      FilledTo("Crooked Lantern \x84\x94\x81\x8E\x99\x9A \xB0\xB1\xB2\xDB\xC9\xCD\xBB ", 40),
      "Wilhelmina-Josephine",
      FilledTo("Ossowski-\xA4\x82", 20),
      "999",
      "200",
      "BANKRUPT",
  };
  s.comments = {
      ByteRange(128, 182),
      ByteRange(183, 237),
      FilledTo(ByteRange(238, 255) + " and after them letters ", 55),
  };
  for (int i = 4; i <= 10; ++i) {
    s.comments.push_back(FilledTo("Comment " + std::to_string(i) + " of ten, to the end: ", 55));
  }
  return s;
}

TEST(FormTest, WholeFormCellByCell) {
  const Settings full = FullSettings();
  struct {
    const char* what;
    std::optional<Settings> files;   // none: both files missing
    std::vector<std::string> shown;  // the field texts
  } kCases[] = {
      {"missing files", std::nullopt, {}},
      {"every field full, bytes 128-255 among them", full,
       [&full] {
         std::vector<std::string> shown(full.config.begin(), full.config.end() - 1);
         shown.push_back("B");
         shown.insert(shown.end(), full.comments.begin(), full.comments.end());
         return shown;
       }()},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    if (c.files) {
      dir.Write("MG.CFG", Lines(c.files->config));
      dir.Write("MG.TXT", Lines(c.files->comments));
    }
    PtySession session(EditorOptions(dir));
    ASSERT_TRUE(session.WaitFor(EditingBegun)) << session.Dump();
    ASSERT_TRUE(session.WaitUntilBlocked()) << session.Dump();
    const VirtualTerminal& t = session.Screen();
    EXPECT_TRUE(ScreenMatches(t, ExpectedForm(c.shown)));
    const CursorInfo cursor = t.Cursor();
    EXPECT_TRUE(cursor.visible);
    EXPECT_EQ(cursor.row, 3);
    EXPECT_EQ(cursor.column, 35);
    EXPECT_EQ(cursor.shape, CursorShape::Underline) << "overwrite mode shows an underline";
    if (!c.files) {
      EXPECT_EQ(dir.Read("MG.CFG"), "") << "a missing configuration file is created empty";
      EXPECT_EQ(dir.Read("MG.TXT"), "") << "a missing comments file is created empty";
    }

    session.SendKeys(keys::kCtrlF10);
    auto status = session.WaitForExit();
    ASSERT_TRUE(status) << session.Dump();
    EXPECT_EQ(status->Describe(), "exit 0");
    if (c.files) {
      // Values that fill their fields come back unchanged.
      EXPECT_EQ(dir.Read("MG.CFG"), Lines(c.files->config));
      EXPECT_EQ(dir.Read("MG.TXT"), Lines(c.files->comments));
    } else {
      EXPECT_EQ(dir.Read("MG.CFG"), Lines({"", "", "", "", "", "", "NOBANKRUPT"}));
      EXPECT_EQ(dir.Read("MG.TXT"), "") << "an empty first winning comment writes nothing";
    }
  }
}

TEST(FormTest, InsertModeShowsABlockCursor) {
  ScratchDir dir;
  dir.Write("MG.CFG", Lines({"C:\\BBS\\DOOR.SYS", "", "", "", "", "", ""}));
  PtySession session(EditorOptions(dir));
  ASSERT_TRUE(session.WaitFor(CursorAt(3, 35, CursorShape::Underline))) << session.Dump();
  const VirtualTerminal& t = session.Screen();
  auto shows = [&t](const std::string& text) {
    return [&t, text](const VirtualTerminal&) { return t.Text(3, 35, 40) == Padded(text, 40); };
  };

  session.SendKeys(keys::kIns);
  ASSERT_TRUE(session.WaitFor(CursorAt(3, 35, CursorShape::Block))) << session.Dump();
  session.SendKeys("X");
  ASSERT_TRUE(session.WaitFor(shows("XC:\\BBS\\DOOR.SYS"))) << session.Dump();
  EXPECT_TRUE(CursorAt(3, 36, CursorShape::Block)(t)) << session.Dump();
  session.SendKeys(keys::kIns);
  ASSERT_TRUE(session.WaitFor(CursorAt(3, 36, CursorShape::Underline))) << session.Dump();
  session.SendKeys("Y");
  ASSERT_TRUE(session.WaitFor(shows("XY:\\BBS\\DOOR.SYS"))) << session.Dump();
  EXPECT_TRUE(CursorAt(3, 37, CursorShape::Underline)(t)) << session.Dump();
  for (int column = 35; column <= 74; ++column) {
    EXPECT_EQ(t.CellAt(3, column).background, kBlack) << column;
  }

  session.SendKeys(keys::kCtrlF10);
  ASSERT_TRUE(session.WaitForExit()) << session.Dump();
  EXPECT_EQ(dir.Read("MG.CFG"), Lines({"XY:\\BBS\\DOOR.SYS", "", "", "", "", "", "NOBANKRUPT"}));
}

}  // namespace
}  // namespace dezaridu::e2e
