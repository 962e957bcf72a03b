// Permission bits stop nothing for root, so these cases run in a child process as an
// unprivileged user.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "scratch.h"
#include "settings/failing_places.h"
#include "settings/settings_files.h"

namespace dezaridu {
namespace {

constexpr char kSevenLines[] = "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n";

TEST(Permissions, ReadOnlyFileLoadsButCannotBeSaved) {
  ScratchDirectory dir;
  WriteBytes(dir / "MG.CFG", kSevenLines, 0444);
  SettingsRecord record;
  EXPECT_EQ(RunUnprivileged([&] {
              LoadConfigFile(dir / "MG.CFG", record);
              if (record.bankruptMode != "7") _exit(105);
            }).number,
            0);
  const Outcome save = RunUnprivileged([&] { SaveConfigFile(dir / "MG.CFG", record); });
  EXPECT_EQ(save.number, kPathFileAccessError);
  EXPECT_EQ(save.place, kPlaceWriteOpen);
  EXPECT_EQ(ReadBytes(dir / "MG.CFG"), kSevenLines);
  EXPECT_EQ(ListNames(dir.path()), "MG.CFG");
}

TEST(Permissions, RefusedAccessFailsTheLoad) {
  const struct {
    const char* why;
    mode_t fileMode;
    mode_t directoryMode;
    const char* name;
    FailingPlace place;
  } kCases[] = {
      {"no access at all: every access of the probe refused", 0000, 0777, "sub/MG.CFG",
       kPlaceProbeOpen},
      {"write-only file passes the probe, then cannot be read", 0222, 0777, "sub/MG.CFG",
       kPlaceReadOpen},
      {"missing file in a directory closed to new files", 0, 0555, "sub/NEW.CFG",
       kPlaceProbeCreate},
      {"directory that cannot be searched", 0666, 0700, "sub/MG.CFG", kPlaceProbeOpen},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    ScratchDirectory dir;
    mkdir((dir / "sub").c_str(), 0777);
    WriteBytes(dir / "sub/MG.CFG", kSevenLines, c.fileMode);
    chmod((dir / "sub").c_str(), c.directoryMode);
    SettingsRecord record;
    const Outcome outcome = RunUnprivileged([&] { LoadConfigFile(dir / c.name, record); });
    EXPECT_EQ(outcome.number, kPathFileAccessError);
    EXPECT_EQ(outcome.place, c.place);
    chmod((dir / "sub").c_str(), 0777);
    EXPECT_EQ(ListNames(dir / "sub"), "MG.CFG");
  }
}

TEST(Permissions, FileInADirectoryClosedToNewFilesIsWrittenInPlace) {
  ScratchDirectory dir;
  mkdir((dir / "sub").c_str(), 0777);
  WriteBytes(dir / "sub/MG.CFG", kSevenLines, 0666);
  chmod((dir / "sub").c_str(), 0555);
  struct stat before {};
  stat((dir / "sub/MG.CFG").c_str(), &before);
  SettingsRecord record;
  record.bbsName = "in place";
  EXPECT_EQ(RunUnprivileged([&] { SaveConfigFile(dir / "SUB/MG.CFG", record); }).number, 0);
  EXPECT_EQ(ReadBytes(dir / "sub/MG.CFG"), "\r\nin place\r\n\r\n\r\n\r\n\r\n\r\n");
  struct stat after {};
  stat((dir / "sub/MG.CFG").c_str(), &after);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(ListNames(dir / "sub"), "MG.CFG");
}

TEST(Permissions, CommentsFileInAClosedCurrentDirectoryCannotBeCreated) {
  ScratchDirectory dir;
  chmod(dir.path().c_str(), 0555);
  CurrentDirectory inside(dir.path());
  SettingsRecord record;
  const Outcome outcome = RunUnprivileged([&] { LoadCommentsFile(record); });
  EXPECT_EQ(outcome.number, kPathFileAccessError);
  EXPECT_EQ(outcome.place, (FailingPlace{kCommentsFileSegment, kPlaceProbeCreate.offset}));
  EXPECT_EQ(ListNames(dir.path()), "");
}

}  // namespace
}  // namespace dezaridu
