/*
 * Tests how CommandLineText joins the arguments, how StoreBack copies edited fields into a
 * settings record, and two runs of RunEditor with its key source, display and file system replaced
 * by small test classes. RunEditor ends by throwing ProgramEnded, which each run test catches.
 * RowDisplay records row 24 at each Present, so the watched file system can compare what the
 * terminal showed with the moment a file is opened for writing.
 */
#include "app/program.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/form.h"
#include "platform/posix/file_system.h"
#include "scratch_dir.h"
#include "settings/file_system.h"
#include "support/program_end.h"

namespace dezaridu {
namespace {

// Arguments are joined by a space, leading blanks dropped and trailing ones kept: {"two", "words
// "} gives "TWO WORDS ", and {"", "x"} gives "X" with no leading blank.
TEST(CommandLineText, JoinsUpperCasesAndKeepsEverythingElse) {
  struct {
    std::vector<const char*> arguments;
    std::string text;
  } kCases[] = {
      {{}, ""},
      {{"   "}, ""},
      {{"mg.cfg"}, "MG.CFG"},
      {{"  bbs\\mg.cfg"}, "BBS\\MG.CFG"},
      {{"two", "words "}, "TWO WORDS "},
      {{"", "x"}, "X"},
      {{"\x82t\xE9.cfg"}, "\x82T\xE9.CFG"},  // only a-z change
  };
  for (const auto& c : kCases) EXPECT_EQ(CommandLineText(c.arguments), c.text);
}

// Only the exact field text "B" stores BANKRUPT; lower case, a blank, an empty field, "N" and "B"
// with a trailing space all store NOBANKRUPT.
TEST(StoreBack, BankruptOnlyForACapitalBAlone) {
  struct {
    const char* field;
    const char* stored;
  } kCases[] = {{"B", "BANKRUPT"},  {"b", "NOBANKRUPT"}, {" ", "NOBANKRUPT"},
                {"", "NOBANKRUPT"}, {"N", "NOBANKRUPT"}, {"B ", "NOBANKRUPT"}};
  for (const auto& c : kCases) {
    FieldTable fields = BuildFieldTable({});
    fields[6].text = c.field;
    const SettingsRecord record = StoreBack(fields);
    EXPECT_EQ(record.bankruptMode, c.stored) << '"' << c.field << '"';
  }
}

TEST(StoreBack, OtherFieldsAreCopiedAsTheyAre) {
  FieldTable fields = BuildFieldTable({});
  // Fields 0 to 16 get "v1  " to "v17  ", so the checks show fields 0 and 5 landing in the path
  // and joker probability, and fields 7 and 16 in the first and last comments, trailing blanks
  // kept.
  for (int i = 0; i < 17; ++i) fields[i].text = "v" + std::to_string(i + 1) + "  ";
  const SettingsRecord record = StoreBack(fields);
  EXPECT_EQ(record.bbsFilePath, "v1  ");
  EXPECT_EQ(record.jokerProbability, "v6  ");
  EXPECT_EQ(record.comments[0], "v8  ");
  EXPECT_EQ(record.comments[9], "v17  ");
}

}  // namespace
}  // namespace dezaridu

namespace dezaridu {
namespace {

class NoKeys : public KeySource {
 public:
  // Throws if polled, so the usage path must end without waiting for a key.
  std::string PollKey() override { throw std::logic_error("no key expected"); }
};

// Keeps what the terminal would show: row 24 as it stood at the last Present.
class RowDisplay : public Display {
 public:
  // Holds a reference, so the buffer must outlive the display.
  explicit RowDisplay(const ScreenBuffer& screen) : screen_(screen) {}
  void Present() override { shown = screen_.RowText(24); }
  std::string shown;

 private:
  const ScreenBuffer& screen_;
};

TEST(RunEditor, EmptyCommandLineShowsUsageOnAClearedBlueScreenAndEnds) {
  ScreenBuffer screen;
  NoKeys keys;
  RowDisplay display(screen);
  // With no command line the run ends through ProgramEnded with status 0 after drawing the usage;
  // the checks below run whether or not it threw.
  try {
    RunEditor("", screen, keys, display, RealFileSystem());
  } catch (const ProgramEnded& end) {
    EXPECT_EQ(end.status, 0);
  }
  EXPECT_EQ(screen.RowText(1), std::string(80, ' '));  // the title is gone
  EXPECT_EQ(screen.RowText(3).substr(0, 44), "To run program type:   DEZARIDU filename.CFG");
  EXPECT_EQ(screen.RowText(5).substr(0, 40), "For example:           DEZARIDU MG.CFG  ");
  EXPECT_EQ(screen.Cursor().row, 6);
  EXPECT_EQ(screen.Cursor().column, 1);
  EXPECT_EQ(screen.At(25, 80).background, 1);
  EXPECT_EQ(screen.At(3, 1).foreground, 15);
}

}  // namespace
}  // namespace dezaridu

namespace dezaridu {
namespace {

// Ctrl-F10 at once, presenting first as the terminal's key wait does.
class EndAtOnce : public KeySource {
 public:
  explicit EndAtOnce(Display& display) : display_(display) {}
  std::string PollKey() override {
    display_.Present();
    // Presents before returning the NUL-prefixed two-byte key, so RowDisplay holds a row before
    // any save begins.
    return std::string{'\0', 103};
  }

 private:
  Display& display_;
};

// Notes what the terminal showed on row 24 whenever a file was opened for writing after
// the screen was first presented (that is, after the load).
class WatchedFileSystem : public PosixFileSystem {
 public:
  explicit WatchedFileSystem(const RowDisplay& display) : display_(display) {}
  std::error_code Open(const std::string& path, const OpenOptions& options,
                       FileHandle* file) override {
    // An open for anything but reading is noted only once the display has presented, which leaves
    // out any open made before the first Present.
    if (options.access != Access::Read && !display_.shown.empty()) {
      shownAtWrite.push_back(display_.shown);
    }
    return PosixFileSystem::Open(path, options, file);
  }
  std::vector<std::string> shownAtWrite;

 private:
  const RowDisplay& display_;
};

TEST(RunEditor, UpdatingMessageIsShownBeforeTheSaveOpensAFile) {
  ScratchDir directory;
  CurrentDirectory inside(directory.Path());
  directory.Write("MG.CFG", "a\r\nb\r\nc\r\nd\r\n5\r\n100\r\nBANKRUPT\r\n");
  std::string comments;
  for (int i = 0; i < 10; ++i) comments += "comment\r\n";
  directory.Write("MG.TXT", comments);
  ScreenBuffer screen;
  RowDisplay display(screen);
  EndAtOnce keys(display);
  WatchedFileSystem files(display);
  try {
    RunEditor("MG.CFG", screen, keys, display, files);
  } catch (const ProgramEnded& end) {
    EXPECT_EQ(end.status, 0);
  }
  // At least one write open must have happened, and at each one row 24 must already show "Updating
  // MG.CFG" from column 30.
  ASSERT_FALSE(files.shownAtWrite.empty());
  for (const std::string& row : files.shownAtWrite) {
    EXPECT_EQ(row.substr(29, 15), "Updating MG.CFG") << row;
  }
}

}  // namespace
}  // namespace dezaridu
