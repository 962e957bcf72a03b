// The safe save: the old file stays whole until the new one has taken its place, and
// files that cannot be replaced are written in place.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "failing_file_system.h"
#include "platform/posix/file_system.h"
#include "scratch.h"
#include "settings/failing_places.h"
#include "settings/settings_files.h"

namespace dezaridu {
namespace {

constexpr char kOldContent[] = "old\r\nold\r\nold\r\nold\r\nold\r\nold\r\nold\r\n";

ino_t InodeOf(const std::string& path) {
  struct stat info {};
  lstat(path.c_str(), &info);
  return info.st_ino;
}

TEST(SafeSave, ReplacesTheFileAndKeepsItsPermissionBits) {
  ScratchDir dir;
  WriteBytes(dir / "MG.CFG", kOldContent, 0640);
  const ino_t before = InodeOf(dir / "MG.CFG");
  SaveConfigFile(dir / "MG.CFG", NewSettings(), RealFileSystem());
  EXPECT_EQ(ReadBytes(dir / "MG.CFG"), kNewContent);
  EXPECT_NE(InodeOf(dir / "MG.CFG"), before) << "written in place, not replaced";
  struct stat info {};
  stat((dir / "MG.CFG").c_str(), &info);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(ListNames(dir.Path()), "MG.CFG");
}

TEST(SafeSave, KeepsOwnerAndGroupWhereAllowed) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  ScratchDir dir;
  WriteBytes(dir / "MG.CFG", kOldContent, 0604);
  ASSERT_EQ(chown((dir / "MG.CFG").c_str(), UnprivilegedUid(), UnprivilegedGid()), 0);
  SaveConfigFile(dir / "MG.CFG", NewSettings(), RealFileSystem());
  struct stat info {};
  stat((dir / "MG.CFG").c_str(), &info);
  EXPECT_EQ(info.st_uid, UnprivilegedUid());
  EXPECT_EQ(info.st_gid, UnprivilegedGid());
  EXPECT_EQ(info.st_mode & 07777, 0604u);
}

TEST(SafeSave, WritesThroughASymbolicLinkAndKeepsTheLink) {
  ScratchDir dir;
  mkdir((dir / "game").c_str(), 0755);
  mkdir((dir / "bbs").c_str(), 0755);
  WriteBytes(dir / "game/real.cfg", kOldContent, 0600);
  ASSERT_EQ(symlink("../game/real.cfg", (dir / "bbs/hop").c_str()), 0);
  ASSERT_EQ(symlink("hop", (dir / "bbs/mg.cfg").c_str()), 0);
  SaveConfigFile(dir / "BBS/MG.CFG", NewSettings(), RealFileSystem());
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
  ScratchDir dir;
  WriteBytes(dir / "MG.CFG", kOldContent);
  ASSERT_EQ(link((dir / "MG.CFG").c_str(), (dir / "copy").c_str()), 0);
  const ino_t before = InodeOf(dir / "MG.CFG");
  SaveConfigFile(dir / "MG.CFG", NewSettings(), RealFileSystem());
  EXPECT_EQ(InodeOf(dir / "MG.CFG"), before);
  EXPECT_EQ(ReadBytes(dir / "copy"), kNewContent);
  EXPECT_EQ(ListNames(dir.Path()), "MG.CFG copy");
}

TEST(SafeSave, DiskFillingAfterAShortWriteKeepsTheOldFile) {
  ScratchDir dir;
  WriteBytes(dir / "MG.CFG", kOldContent);
  FailingFileSystem fs;
  fs.LimitWrites(5);
  fs.FailOn(Call::Write, ENOSPC, "", 3);
  const Outcome outcome = RunCatching([&] { SaveConfigFile(dir / "MG.CFG", NewSettings(), fs); });
  EXPECT_EQ(outcome.number, kDiskFull);
  EXPECT_EQ(ReadBytes(dir / "MG.CFG"), kOldContent);
  EXPECT_EQ(ListNames(dir.Path()), "MG.CFG");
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
    ScratchDir dir;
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
      {"directory refuses new files", Call::OpenAt, EACCES},
      {"file mounted on its own", Call::RenameAt, EBUSY},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    ScratchDir dir;
    WriteBytes(dir / "MG.CFG", kOldContent);
    const ino_t before = InodeOf(dir / "MG.CFG");
    FailingFileSystem fs;
    fs.FailOn(c.call, c.error, c.call == Call::OpenAt ? "/.MG.CFG." : "/MG.CFG");
    SaveConfigFile(dir / "MG.CFG", NewSettings(), fs);
    EXPECT_EQ(ReadBytes(dir / "MG.CFG"), kNewContent);
    EXPECT_EQ(InodeOf(dir / "MG.CFG"), before);
    EXPECT_EQ(ListNames(dir.Path()), "MG.CFG");
  }
}

// Extended attributes (user attributes here; ACLs and security labels are kept the same
// way) go to the new file; where one cannot be set, the file is written in place and
// keeps them all.
TEST(SafeSave, KeepsExtendedAttributes) {
  constexpr char kName[] = "user.dezaridu.note";
  const struct {
    const char* why;
    bool setFails;
    bool replaced;
  } kCases[] = {
      {"copied to the new file", false, true},
      {"cannot be set: written in place", true, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    ScratchDir dir;
    WriteBytes(dir / "MG.CFG", kOldContent);
    if (setxattr((dir / "MG.CFG").c_str(), kName, "kept", 4, 0) != 0) {
      GTEST_SKIP() << "no user extended attributes here (" << errno << ")";
    }
    const ino_t before = InodeOf(dir / "MG.CFG");
    FailingFileSystem fs;
    if (c.setFails) fs.FailOn(Call::SetAttribute, EPERM);
    EXPECT_EQ(RunCatching([&] { SaveConfigFile(dir / "MG.CFG", NewSettings(), fs); }).number, 0);
    EXPECT_EQ(ReadBytes(dir / "MG.CFG"), kNewContent);
    EXPECT_EQ(InodeOf(dir / "MG.CFG") != before, c.replaced);
    char value[16] = {};
    EXPECT_EQ(getxattr((dir / "MG.CFG").c_str(), kName, value, sizeof value), 4);
    EXPECT_STREQ(value, "kept");
    EXPECT_EQ(ListNames(dir.Path()), "MG.CFG");
  }
}

// A directory with a default access list gives every new file an access list of its own;
// the old file, made before, has none, so a new file would change who may use it.
TEST(SafeSave, AccessListTheOldFileLacksMakesTheSaveGoInPlace) {
  ScratchDir dir;
  WriteBytes(dir / "MG.CFG", kOldContent, 0644);
  // Version 2; owner rw, user 4242 r, group r, mask r, others r.
  const std::uint32_t header = 2;
  const struct {
    std::uint16_t tag, permissions;
    std::uint32_t id;
  } entries[] = {{0x01, 6, ~0u}, {0x02, 4, 4242}, {0x04, 4, ~0u}, {0x10, 4, ~0u}, {0x20, 4, ~0u}};
  std::string list(reinterpret_cast<const char*>(&header), sizeof header);
  list.append(reinterpret_cast<const char*>(entries), sizeof entries);
  if (setxattr(dir.Path().c_str(), "system.posix_acl_default", list.data(), list.size(), 0) != 0) {
    GTEST_SKIP() << "no access lists here (" << errno << ")";
  }
  const ino_t before = InodeOf(dir / "MG.CFG");
  SaveConfigFile(dir / "MG.CFG", NewSettings(), RealFileSystem());
  EXPECT_EQ(ReadBytes(dir / "MG.CFG"), kNewContent);
  EXPECT_EQ(InodeOf(dir / "MG.CFG"), before);
  EXPECT_LT(getxattr((dir / "MG.CFG").c_str(), "system.posix_acl_access", nullptr, 0), 0);
  EXPECT_EQ(ListNames(dir.Path()), "MG.CFG");
}

// Regression: the new file's name beside the old one was longer than a path may be, so a
// name near the limit loaded but never saved.
TEST(SafeSave, NameNearThePathLimitLoadsAndSaves) {
  constexpr size_t kLength = 4090;
  ScratchDir dir;
  // Directories of up to 200 bytes, then a file name of 220 to 250 bytes: the new file's
  // name beside it would take the path past the limit.
  std::string path = dir.Path();
  for (size_t left = kLength - path.size() - 1; left > 250; left = kLength - path.size() - 1) {
    path += "/" + std::string(std::min<size_t>(200, left - 221), 'D');
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
  }
  path += "/" + std::string(kLength - path.size() - 1, 'F');
  ASSERT_EQ(path.size(), kLength);
  WriteBytes(path, kOldContent);
  SettingsRecord record;
  EXPECT_EQ(RunCatching([&] { LoadConfigFile(path, record, RealFileSystem()); }).number, 0);
  EXPECT_EQ(record.bankruptMode, "old");
  EXPECT_EQ(RunCatching([&] { SaveConfigFile(path, NewSettings(), RealFileSystem()); }).number, 0);
  EXPECT_EQ(ReadBytes(path), kNewContent);
}

// A FIFO or a socket opens (or refuses to) without waiting for another program, and is
// no settings file.
TEST(SafeSave, FifoOrSocketIsAnUnavailableDeviceWithoutWaiting) {
  const struct {
    const char* what;
    bool socket;
    bool saving;
    FailingPlace place;
  } kCases[] = {
      {"FIFO, loading", false, false, kPlaceProbeNotAFile},
      {"FIFO, saving", false, true, kPlaceWriteNotAFile},
      {"socket, loading", true, false, kPlaceProbeOpen},
      {"socket, saving", true, true, kPlaceWriteOpen},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    const std::string path = dir / "MG.CFG";
    int listener = -1;
    if (c.socket) {
      listener = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      ASSERT_LT(path.size(), sizeof address.sun_path);
      path.copy(address.sun_path, path.size());
      ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    } else {
      ASSERT_EQ(mkfifo(path.c_str(), 0666), 0);
    }
    SettingsRecord record;
    const Outcome outcome = RunCatching([&] {
      if (c.saving) {
        SaveConfigFile(path, NewSettings(), RealFileSystem());
      } else {
        LoadConfigFile(path, record, RealFileSystem());
      }
    });
    EXPECT_EQ(outcome.number, kDeviceUnavailable);
    EXPECT_EQ(outcome.place, c.place);
    EXPECT_EQ(ListNames(dir.Path()), "MG.CFG");
    if (listener >= 0) close(listener);
  }
}

// A directory that cannot be flushed (EINVAL) is no failure; other flush failures are
// reported (the fault matrix has them).
TEST(SafeSave, DirectoryThatCannotBeFlushedIsNoFailure) {
  ScratchDir dir;
  WriteBytes(dir / "MG.CFG", kOldContent);
  FailingFileSystem fs;
  const size_t fault = fs.FailOn(Call::Sync, EINVAL, dir.Path(), 1);
  EXPECT_EQ(RunCatching([&] { SaveConfigFile(dir / "MG.CFG", NewSettings(), fs); }).number, 0);
  EXPECT_EQ(fs.fired(fault), 1);
  EXPECT_EQ(ReadBytes(dir / "MG.CFG"), kNewContent);
}

// A real full disk: a small tmpfs mounted for the test in CI where the host allows it
// (root, outside a locked-down sandbox); on a developer's machine, and where the mount is
// refused, the same save with the full disk injected.
TEST(SafeSave, FullDiskLeavesTheOldFileWhole) {
  ScratchDir dir;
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
