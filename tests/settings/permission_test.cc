// Permission bits stop nothing for root, so these cases run in a child process as an
// unprivileged user.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/posix/file_system.h"
#include "scratch.h"
#include "settings/failing_places.h"
#include "settings/settings_files.h"

namespace dezaridu {
namespace {

constexpr char kSevenLines[] = "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n";

TEST(Permissions, ReadOnlyFileLoadsButCannotBeSaved) {
  ScratchDir dir;
  WriteBytes(dir / "MG.CFG", kSevenLines, 0444);
  SettingsRecord record;
  EXPECT_EQ(RunUnprivileged([&] {
              LoadConfigFile(dir / "MG.CFG", record, RealFileSystem());
              if (record.bankruptMode != "7") _exit(105);
            }).number,
            0);
  const Outcome save =
      RunUnprivileged([&] { SaveConfigFile(dir / "MG.CFG", record, RealFileSystem()); });
  EXPECT_EQ(save.number, kPathFileAccessError);
  EXPECT_EQ(save.place, kPlaceWriteOpen);
  EXPECT_EQ(ReadBytes(dir / "MG.CFG"), kSevenLines);
  EXPECT_EQ(ListNames(dir.Path()), "MG.CFG");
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
      {"directory that cannot be searched", 0666, 0600, "sub/MG.CFG", kPlaceProbeOpen},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    ScratchDir dir;
    mkdir((dir / "sub").c_str(), 0777);
    WriteBytes(dir / "sub/MG.CFG", kSevenLines, c.fileMode);
    chmod((dir / "sub").c_str(), c.directoryMode);
    SettingsRecord record;
    const Outcome outcome =
        RunUnprivileged([&] { LoadConfigFile(dir / c.name, record, RealFileSystem()); });
    EXPECT_EQ(outcome.number, kPathFileAccessError);
    EXPECT_EQ(outcome.place, c.place);
    chmod((dir / "sub").c_str(), 0777);
    EXPECT_EQ(ListNames(dir / "sub"), "MG.CFG");
  }
}

TEST(Permissions, FileInADirectoryClosedToNewFilesIsWrittenInPlace) {
  ScratchDir dir;
  mkdir((dir / "sub").c_str(), 0777);
  WriteBytes(dir / "sub/MG.CFG", kSevenLines, 0666);
  chmod((dir / "sub").c_str(), 0555);
  struct stat before {};
  stat((dir / "sub/MG.CFG").c_str(), &before);
  SettingsRecord record;
  record.bbsName = "in place";
  EXPECT_EQ(
      RunUnprivileged([&] { SaveConfigFile(dir / "SUB/MG.CFG", record, RealFileSystem()); }).number,
      0);
  EXPECT_EQ(ReadBytes(dir / "sub/MG.CFG"), "\r\nin place\r\n\r\n\r\n\r\n\r\n\r\n");
  struct stat after {};
  stat((dir / "sub/MG.CFG").c_str(), &after);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(ListNames(dir / "sub"), "MG.CFG");
}

struct stat StatOf(const std::string& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info;
}

// Saved by a user who may write the file but not give a new file its owner: written in
// place, so that the file keeps its owner and group.
TEST(Permissions, FileOfAnotherOwnerKeepsItsOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can make a file of another owner";
  ScratchDir dir;
  WriteBytes(dir / "MG.CFG", kSevenLines, 0666);
  ASSERT_EQ(chown((dir / "MG.CFG").c_str(), 0, 0), 0);
  const struct stat before = StatOf(dir / "MG.CFG");
  SettingsRecord record;
  record.bbsName = "theirs";
  EXPECT_EQ(
      RunUnprivileged([&] { SaveConfigFile(dir / "MG.CFG", record, RealFileSystem()); }).number, 0);
  EXPECT_EQ(ReadBytes(dir / "MG.CFG"), "\r\ntheirs\r\n\r\n\r\n\r\n\r\n\r\n");
  const struct stat after = StatOf(dir / "MG.CFG");
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_uid, 0u);
  EXPECT_EQ(after.st_gid, 0u);
  EXPECT_EQ(after.st_mode & 07777, 0666u);
  EXPECT_EQ(ListNames(dir.Path()), "MG.CFG");
}

// A directory that may be searched and written but not read cannot be flushed; the file in
// it is still replaced.
TEST(Permissions, FileInAnUnreadableDirectoryIsStillReplaced) {
  if (geteuid() != 0) GTEST_SKIP() << "root ignores the directory's permission bits";
  ScratchDir dir;
  mkdir((dir / "sub").c_str(), 0777);
  WriteBytes(dir / "sub/MG.CFG", kSevenLines, 0644);
  ASSERT_EQ(chown((dir / "sub/MG.CFG").c_str(), UnprivilegedUid(), UnprivilegedGid()), 0);
  chmod((dir / "sub").c_str(), 0333);
  const struct stat before = StatOf(dir / "sub/MG.CFG");
  SettingsRecord record;
  record.bbsName = "replaced";
  EXPECT_EQ(
      RunUnprivileged([&] { SaveConfigFile(dir / "sub/MG.CFG", record, RealFileSystem()); }).number,
      0);
  EXPECT_EQ(ReadBytes(dir / "sub/MG.CFG"), "\r\nreplaced\r\n\r\n\r\n\r\n\r\n\r\n");
  EXPECT_NE(StatOf(dir / "sub/MG.CFG").st_ino, before.st_ino);
  chmod((dir / "sub").c_str(), 0777);
  EXPECT_EQ(ListNames(dir / "sub"), "MG.CFG");
}

constexpr char kSetting[] = "/proc/sys/fs/protected_regular";

// fs.protected_regular refuses an open with O_CREAT of a file of another user in a sticky
// directory, even where the file may be written. The save opens an existing file without
// it. The setting is the host's own: put back as it was.
TEST(Permissions, WorldWritableFileInAStickyDirectorySavesUnderProtectedRegular) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may change " << kSetting;
  const std::string previous = ReadBytes(kSetting).value_or("");
  {
    std::ofstream setting(kSetting);
    setting << "1\n";
    setting.flush();
    if (previous.empty() || !setting) GTEST_SKIP() << kSetting << " cannot be changed here";
  }
  struct PutBack {
    const std::string& value;
    ~PutBack() { std::ofstream(kSetting) << value; }
  } putBack{previous};
  ASSERT_EQ(ReadBytes(kSetting), "1\n");

  ScratchDir dir;
  mkdir((dir / "sticky").c_str(), 0777);
  chmod((dir / "sticky").c_str(), 01777);
  WriteBytes(dir / "sticky/MG.CFG", kSevenLines, 0666);
  const uid_t third = UnprivilegedUid() - 1;
  ASSERT_EQ(chown((dir / "sticky/MG.CFG").c_str(), third, third), 0);
  SettingsRecord record;
  EXPECT_EQ(RunUnprivileged([&] {
              LoadConfigFile(dir / "sticky/MG.CFG", record, RealFileSystem());
              record.bbsName = "shared";
              SaveConfigFile(dir / "sticky/MG.CFG", record, RealFileSystem());
            }).number,
            0);
  EXPECT_EQ(ReadBytes(dir / "sticky/MG.CFG"), "1\r\nshared\r\n3\r\n4\r\n5\r\n6\r\n7\r\n");
  EXPECT_EQ(StatOf(dir / "sticky/MG.CFG").st_uid, third);
  EXPECT_EQ(ListNames(dir / "sticky"), "MG.CFG");
}

// A FIFO whose read-write open is refused: the probe goes on to less access, and neither
// open waits for another program.
TEST(Permissions, FifoWithRefusedAccessIsAnUnavailableDeviceWithoutWaiting) {
  const struct {
    mode_t mode;
    FailingPlace place;
  } kCases[] = {
      {0444, kPlaceProbeNotAFile},  // opened for reading only, then found out
      {0222, kPlaceProbeOpen},      // write-only, and no program reads it
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.mode);
    ScratchDir dir;
    ASSERT_EQ(mkfifo((dir / "MG.CFG").c_str(), c.mode), 0);
    chmod((dir / "MG.CFG").c_str(), c.mode);
    SettingsRecord record;
    const Outcome outcome =
        RunUnprivileged([&] { LoadConfigFile(dir / "MG.CFG", record, RealFileSystem()); });
    EXPECT_EQ(outcome.number, kDeviceUnavailable);
    EXPECT_EQ(outcome.place, c.place);
  }
}

TEST(Permissions, CommentsFileInAClosedCurrentDirectoryCannotBeCreated) {
  ScratchDir dir;
  chmod(dir.Path().c_str(), 0555);
  CurrentDirectory inside(dir.Path());
  SettingsRecord record;
  const Outcome outcome = RunUnprivileged([&] { LoadCommentsFile(record, RealFileSystem()); });
  EXPECT_EQ(outcome.number, kPathFileAccessError);
  EXPECT_EQ(outcome.place, (FailingPlace{kCommentsFileSegment, kPlaceProbeCreate.offset}));
  EXPECT_EQ(ListNames(dir.Path()), "");
}

}  // namespace
}  // namespace dezaridu
