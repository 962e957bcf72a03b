// The comments file "MG.TXT" in the current directory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/posix/file_system.h"
#include "scratch.h"
#include "settings/failing_places.h"
#include "settings/settings_files.h"

namespace dezaridu {
namespace {

// Ten CR LF lines, five starting "Win" and then five starting "Loss"; the tests use it as a
// complete comments file, one comment per line.
constexpr char kTenLines[] =
    "Win 1\r\nWin 2\r\nWin 3\r\nWin 4\r\nWin 5\r\nLoss 1\r\nLoss 2\r\nLoss 3\r\nLoss 4\r\n"
    "Loss 5\r\n";

// With no comments file at all, the load leaves behind an empty file named MG.TXT as the only
// entry of the current directory, and every comment in the record stays empty.
TEST(CommentsFile, MissingFileIsCreatedEmptyAsTyped) {
  ScratchDir dir;
  CurrentDirectory inside(dir.Path());
  SettingsRecord record;
  LoadCommentsFile(record, RealFileSystem());
  EXPECT_EQ(ListNames(dir.Path()), "MG.TXT");
  EXPECT_EQ(ReadBytes(dir / "MG.TXT"), "");
  for (const std::string& comment : record.comments) EXPECT_EQ(comment, "");
}

TEST(CommentsFile, LowerCaseFileIsLoadedAndSavedUnderItsOwnName) {
  ScratchDir dir;
  CurrentDirectory inside(dir.Path());
  WriteBytes(dir / "mg.txt", std::string(kTenLines) + "eleven\r\n");
  SettingsRecord record;
  LoadCommentsFile(record, RealFileSystem());
  EXPECT_EQ(record.comments[0], "Win 1");
  EXPECT_EQ(record.comments[5], "Loss 1");
  EXPECT_EQ(record.comments[9], "Loss 5");
  record.comments[4] = "Five \x80\xff  ";
  SaveCommentsFile(record, RealFileSystem());
  EXPECT_EQ(ListNames(dir.Path()), "mg.txt");
  EXPECT_EQ(ReadBytes(dir / "mg.txt"),
            "Win 1\r\nWin 2\r\nWin 3\r\nWin 4\r\nFive \x80\xff  \r\nLoss 1\r\nLoss 2\r\n"
            "Loss 3\r\nLoss 4\r\nLoss 5\r\n");
}

// Both cases fall short of ten CR-ended lines: the LF-ended file has ten lines to the eye but none
// of them ends in CR.
TEST(CommentsFile, FewerThanTenLinesFailAndChangeNothing) {
  const struct {
    const char* rule;
    const char* bytes;
  } kCases[] = {
      {"nine lines", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n"},
      {"LF line ends", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.rule);
    ScratchDir dir;
    CurrentDirectory inside(dir.Path());
    WriteBytes(dir / "MG.TXT", c.bytes);
    SettingsRecord record;
    // RunCatching turns the thrown failure into an Outcome, so its number and place can be
    // compared.
    const Outcome error = RunCatching([&] { LoadCommentsFile(record, RealFileSystem()); });
    EXPECT_EQ(error.number, kInputPastEndOfFile);
    // The same place as for the configuration file, under the comments file's segment.
    EXPECT_EQ(error.place, (FailingPlace{kCommentsFileSegment, kPlaceReadPastEnd.offset}));
    // A failed load must leave the file's bytes and every comment untouched.
    EXPECT_EQ(ReadBytes(dir / "MG.TXT"), c.bytes);
    for (const std::string& comment : record.comments) EXPECT_EQ(comment, "");
  }
}

// Comment 9 changes in every case. Only whether comment 0 is empty decides the save: with "" the
// file still holds kTenLines, while "   " or "Well played" gets the whole record written.
TEST(CommentsFile, OnlyTheFirstWinningCommentDecidesWhetherToWrite) {
  const struct {
    const char* rule;
    const char* first;
    bool written;
  } kCases[] = {
      {"empty first comment: nothing written", "", false},
      {"blanks are not empty", "   ", true},
      {"text", "Well played", true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.rule);
    ScratchDir dir;
    CurrentDirectory inside(dir.Path());
    WriteBytes(dir / "MG.TXT", kTenLines);
    SettingsRecord record;
    LoadCommentsFile(record, RealFileSystem());
    record.comments[0] = c.first;
    record.comments[9] = "changed";
    SaveCommentsFile(record, RealFileSystem());
    const std::string bytes = ReadBytes(dir / "MG.TXT").value_or("");
    if (c.written) {
      // The first line is the bytes up to the first CR; the last nine bytes are "changed" plus CR
      // LF.
      EXPECT_EQ(bytes.substr(0, bytes.find('\r')), c.first);
      EXPECT_EQ(bytes.substr(bytes.size() - 9), "changed\r\n");
    } else {
      EXPECT_EQ(bytes, kTenLines);
    }
  }
}

TEST(CommentsFile, IsTheOneInTheCurrentDirectory) {
  ScratchDir dir;
  // The subdirectory is made through the absolute path from dir, before the current directory
  // changes.
  mkdir((dir / "game").c_str(), 0755);
  WriteBytes(dir / "game/MG.TXT", kTenLines);
  CurrentDirectory inside(dir.Path());
  SettingsRecord record;
  record.comments.fill("new");
  SaveCommentsFile(record, RealFileSystem());
  EXPECT_EQ(ReadBytes(dir / "game/MG.TXT"), kTenLines);
  std::string expected;
  for (int i = 0; i < 10; ++i) expected += "new\r\n";
  EXPECT_EQ(ReadBytes(dir / "MG.TXT"), expected);
}

}  // namespace
}  // namespace dezaridu
