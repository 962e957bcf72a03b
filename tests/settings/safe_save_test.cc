// The safe save: the old file stays whole until the new one has taken its place, and
// files that cannot be replaced are written in place.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "failing_file_system.h"
#include "scratch.h"
#include "settings/failing_places.h"
#include "settings/settings_files.h"

namespace dezaridu {
namespace {

constexpr char kOldContent[] = "old\r\nold\r\nold\r\nold\r\nold\r\nold\r\nold\r\n";
constexpr char kNewContent[] = "new\r\nnew\r\nnew\r\nnew\r\nnew\r\nnew\r\nnew\r\n";

SettingsRecord NewSettings() {
  SettingsRecord record;
  for (std::string* member :
       {&record.bbsFilePath, &record.bbsName, &record.sysopFirstName, &record.sysopLastName,
        &record.playsPerDay, &record.jokerProbability, &record.bankruptMode}) {
    *member = "new";
  }
  return record;
}

ino_t InodeOf(const std::string& path) {
  struct stat info {};
  lstat(path.c_str(), &info);
  return info.st_ino;
}

TEST(SafeSave, ReplacesTheFileAndKeepsItsPermissionBits) {
  ScratchDirectory dir;
  WriteBytes(dir / "MG.CFG", kOldContent, 0640);
  const ino_t before = InodeOf(dir / "MG.CFG");
  SaveConfigFile(dir / "MG.CFG", NewSettings());
  EXPECT_EQ(ReadBytes(dir / "MG.CFG"), kNewContent);
  EXPECT_NE(InodeOf(dir / "MG.CFG"), before) << "written in place, not replaced";
  struct stat info {};
  stat((dir / "MG.CFG").c_str(), &info);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(ListNames(dir.path()), "MG.CFG");
}

TEST(SafeSave, KeepsOwnerAndGroupWhereAllowed) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  ScratchDirectory dir;
  WriteBytes(dir / "MG.CFG", kOldContent, 0604);
  ASSERT_EQ(chown((dir / "MG.CFG").c_str(), UnprivilegedUid(), UnprivilegedGid()), 0);
  SaveConfigFile(dir / "MG.CFG", NewSettings());
  struct stat info {};
  stat((dir / "MG.CFG").c_str(), &info);
  EXPECT_EQ(info.st_uid, UnprivilegedUid());
  EXPECT_EQ(info.st_gid, UnprivilegedGid());
  EXPECT_EQ(info.st_mode & 07777, 0604u);
}

TEST(SafeSave, WritesThroughASymbolicLinkAndKeepsTheLink) {
  ScratchDirectory dir;
  mkdir((dir / "game").c_str(), 0755);
  mkdir((dir / "bbs").c_str(), 0755);
  WriteBytes(dir / "game/real.cfg", kOldContent, 0600);
  ASSERT_EQ(symlink("../game/real.cfg", (dir / "bbs/hop").c_str()), 0);
  ASSERT_EQ(symlink("hop", (dir / "bbs/mg.cfg").c_str()), 0);
  SaveConfigFile(dir / "BBS/MG.CFG", NewSettings());
  EXPECT_EQ(ReadBytes(dir / "game/real.cfg"), kNewContent);
  struct stat info {};
  ASSERT_EQ(lstat((dir / "bbs/mg.cfg").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  ASSERT_EQ(stat((dir / "game/real.cfg").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(ListNames(dir / "bbs"), "hop mg.cfg");
  EXPECT_EQ(ListNames(dir / "game"), "real.cfg");
}

TEST(SafeSave, HardLinkedFileIsWrittenInPlace) {
  ScratchDirectory dir;
  WriteBytes(dir / "MG.CFG", kOldContent);
  ASSERT_EQ(link((dir / "MG.CFG").c_str(), (dir / "copy").c_str()), 0);
  const ino_t before = InodeOf(dir / "MG.CFG");
  SaveConfigFile(dir / "MG.CFG", NewSettings());
  EXPECT_EQ(InodeOf(dir / "MG.CFG"), before);
  EXPECT_EQ(ReadBytes(dir / "copy"), kNewContent);
  EXPECT_EQ(ListNames(dir.path()), "MG.CFG copy");
}

TEST(SafeSave, FifoIsWrittenInPlace) {
  ScratchDirectory dir;
  ASSERT_EQ(mkfifo((dir / "MG.CFG").c_str(), 0644), 0);
  std::string received;
  std::thread reader([&] {
    std::ifstream in(dir / "MG.CFG", std::ios::binary);
    received.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  });
  SaveConfigFile(dir / "MG.CFG", NewSettings());
  reader.join();
  EXPECT_EQ(received, kNewContent);
  struct stat info {};
  lstat((dir / "MG.CFG").c_str(), &info);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  EXPECT_EQ(ListNames(dir.path()), "MG.CFG");
}

// Regression: writing over the old file lost it when the disk filled or a write failed
// half-way. Every step of the save is made to fail in turn; the old file must stay whole,
// no new file may be left behind, and the message must be the one for the failure.
TEST(SafeSave, FailedSaveNoLongerDamagesTheOldFile) {
  const struct {
    const char* step;
    Call call;
    int error;
    const char* pathPart;
    int number;
    FailingPlace place;
  } kCases[] = {
      {"create new file, no room", Call::Open, ENOSPC, "/.MG.CFG.", kTooManyFiles,
       kPlaceSaveTempCreate},
      {"create new file, I/O", Call::Open, EIO, "/.MG.CFG.", kDeviceIoError, kPlaceSaveTempCreate},
      {"permission bits", Call::Fchmod, EPERM, "/.MG.CFG.", kPathFileAccessError,
       kPlaceSaveTempMode},
      {"write, disk full", Call::Write, ENOSPC, "/.MG.CFG.", kDiskFull, kPlaceSaveWrite},
      {"write, quota", Call::Write, EDQUOT, "/.MG.CFG.", kDiskFull, kPlaceSaveWrite},
      {"write, I/O", Call::Write, EIO, "/.MG.CFG.", kDeviceIoError, kPlaceSaveWrite},
      {"flush", Call::Fsync, EIO, "/.MG.CFG.", kDeviceIoError, kPlaceSaveFlush},
      {"flush, disk full", Call::Fsync, ENOSPC, "/.MG.CFG.", kDiskFull, kPlaceSaveFlush},
      {"close", Call::Close, EIO, "/.MG.CFG.", kDeviceIoError, kPlaceSaveClose},
      {"rename", Call::Rename, EIO, "/MG.CFG", kDeviceIoError, kPlaceSaveRename},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.step);
    ScratchDirectory dir;
    WriteBytes(dir / "MG.CFG", kOldContent);
    FailingFileSystem fs;
    fs.FailOn(c.call, c.error, c.pathPart);
    const Outcome outcome = RunCatching([&] { SaveConfigFile(dir / "MG.CFG", NewSettings(), fs); });
    EXPECT_EQ(outcome.number, c.number);
    EXPECT_EQ(outcome.place, c.place);
    EXPECT_EQ(ReadBytes(dir / "MG.CFG"), kOldContent);
    EXPECT_EQ(ListNames(dir.path()), "MG.CFG");
  }
}

TEST(SafeSave, DiskFillingAfterAShortWriteKeepsTheOldFile) {
  ScratchDirectory dir;
  WriteBytes(dir / "MG.CFG", kOldContent);
  FailingFileSystem fs;
  fs.LimitWrites(5);
  fs.FailOn(Call::Write, ENOSPC, "", 3);
  const Outcome outcome = RunCatching([&] { SaveConfigFile(dir / "MG.CFG", NewSettings(), fs); });
  EXPECT_EQ(outcome.number, kDiskFull);
  EXPECT_EQ(ReadBytes(dir / "MG.CFG"), kOldContent);
  EXPECT_EQ(ListNames(dir.path()), "MG.CFG");
}

TEST(SafeSave, RefusedOpenEndsTheSaveBeforeAnythingIsWritten) {
  const struct {
    const char* why;
    int error;
    int number;
  } kCases[] = {
      {"read-only file system", EROFS, kPermissionDenied},
      {"file in use", ETXTBSY, kPermissionDenied},
      {"no permission", EACCES, kPathFileAccessError},
      {"no free descriptor", EMFILE, kTooManyFiles},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    ScratchDirectory dir;
    WriteBytes(dir / "MG.CFG", kOldContent);
    FailingFileSystem fs;
    fs.FailOn(Call::Open, c.error, dir / "MG.CFG");
    const Outcome outcome = RunCatching([&] { SaveConfigFile(dir / "MG.CFG", NewSettings(), fs); });
    EXPECT_EQ(outcome.number, c.number);
    EXPECT_EQ(outcome.place, kPlaceWriteOpen);
    EXPECT_EQ(fs.opened().size(), 0u);
    EXPECT_EQ(ReadBytes(dir / "MG.CFG"), kOldContent);
  }
}

TEST(SafeSave, WritesInPlaceWhereNoNewFileCanBeMadeOrRenamed) {
  const struct {
    const char* why;
    Call call;
    int error;
  } kCases[] = {
      {"directory refuses new files", Call::Open, EACCES},
      {"file mounted on its own", Call::Rename, EBUSY},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    ScratchDirectory dir;
    WriteBytes(dir / "MG.CFG", kOldContent);
    const ino_t before = InodeOf(dir / "MG.CFG");
    FailingFileSystem fs;
    fs.FailOn(c.call, c.error, c.call == Call::Open ? "/.MG.CFG." : "/MG.CFG");
    SaveConfigFile(dir / "MG.CFG", NewSettings(), fs);
    EXPECT_EQ(ReadBytes(dir / "MG.CFG"), kNewContent);
    EXPECT_EQ(InodeOf(dir / "MG.CFG"), before);
    EXPECT_EQ(ListNames(dir.path()), "MG.CFG");
  }
}

TEST(SafeSave, InPlaceWriteThatFailsReportsItsMessage) {
  const struct {
    Call call;
    int error;
    int number;
    FailingPlace place;
  } kCases[] = {
      {Call::Ftruncate, EIO, kDeviceIoError, kPlaceInPlaceTruncate},
      {Call::Write, ENOSPC, kDiskFull, kPlaceInPlaceWrite},
      {Call::Fsync, EIO, kDeviceIoError, kPlaceInPlaceFlush},
      {Call::Close, EDQUOT, kDiskFull, kPlaceInPlaceClose},
  };
  for (const auto& c : kCases) {
    ScratchDirectory dir;
    WriteBytes(dir / "MG.CFG", kOldContent);
    ASSERT_EQ(link((dir / "MG.CFG").c_str(), (dir / "copy").c_str()), 0);
    FailingFileSystem fs;
    fs.FailOn(c.call, c.error, "/MG.CFG");
    const Outcome outcome = RunCatching([&] { SaveConfigFile(dir / "MG.CFG", NewSettings(), fs); });
    EXPECT_EQ(outcome.number, c.number) << static_cast<int>(c.call);
    EXPECT_EQ(outcome.place, c.place) << static_cast<int>(c.call);
  }
}

// A real full disk: a small tmpfs mounted for the test in CI where the host allows it
// (root, outside a locked-down sandbox); on a developer's machine, and where the mount is
// refused, the same save with the full disk injected.
TEST(SafeSave, FullDiskLeavesTheOldFileWhole) {
  ScratchDirectory dir;
  const std::string disk = dir / "disk";
  mkdir(disk.c_str(), 0755);
  const bool mounted =
      std::getenv("CI") != nullptr && mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") == 0;
  // Unmounted on every way out, so that the scratch directory can go.
  struct Unmount {
    const std::string& path;
    bool mounted;
    ~Unmount() {
      if (mounted) umount2(path.c_str(), MNT_DETACH);
    }
  } unmount{disk, mounted};
  RecordProperty("full_disk", mounted ? "tmpfs" : "injected");
  if (!mounted) std::cout << "no tmpfs (CI unset, or refused): the full disk is injected\n";
  WriteBytes(disk + "/MG.CFG", kOldContent);
  FailingFileSystem fs;
  if (mounted) {
    std::ofstream filler(disk + "/filler", std::ios::binary);
    const std::string block(4096, 'f');
    for (int i = 0; i < 64 && filler.write(block.data(), block.size()); ++i) filler.flush();
  } else {
    fs.FailOn(Call::Write, ENOSPC, "/.MG.CFG.");
  }
  SettingsRecord record = NewSettings();
  record.bbsName = std::string(8192, 'n');
  const Outcome outcome = RunCatching([&] { SaveConfigFile(disk + "/MG.CFG", record, fs); });
  EXPECT_EQ(outcome.number, kDiskFull);
  EXPECT_EQ(ReadBytes(disk + "/MG.CFG"), kOldContent);
  EXPECT_EQ(ListNames(disk), mounted ? "MG.CFG filler" : "MG.CFG");
}

}  // namespace
}  // namespace dezaridu
