// The failing places of loading, and of opening a file for writing, each raised by one
// injected failure: its message and its code, as the save's fault matrix does for saving.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "fakes/memory_file_system.h"
#include "settings/failing_file_system.h"
#include "settings/failing_places.h"
#include "settings/file_errors.h"
#include "settings/scratch.h"
#include "settings/settings_files.h"

namespace dezaridu {
namespace {

constexpr char kConfig[] = "a\r\nb\r\nc\r\nd\r\n5\r\n100\r\nBANKRUPT\r\n";

// Reports the file it describes as a directory from the `nth` fstat on (0 first), as a
// file replaced by a directory between two steps would be.
class TurnsIntoDirectory : public FailingFileSystem {
 public:
  explicit TurnsIntoDirectory(int nth) : nth_(nth) {}
  std::error_code StatOpen(FileHandle file, FileInfo* info) override {
    const std::error_code error = FailingFileSystem::StatOpen(file, info);
    if (!error && calls_++ >= nth_) info->kind = FileKind::Directory;
    return error;
  }

 private:
  int nth_;
  int calls_ = 0;
};

enum class Operation { Load, Save };

TEST(FailingPlaces, EachLoadAndOpenForWritingPlaceIsRaisedWithItsMessage) {
  const struct {
    const char* what;
    Operation operation;
    Call call;
    int skip;  // matching calls let through first
    int error;
    int number;
    FailingPlace place;
  } kCases[] = {
      {"probe: take the length", Operation::Load, Call::StatOpen, 0, EIO, kDeviceIoError,
       kPlaceProbeLength},
      {"probe: close", Operation::Load, Call::Close, 0, EIO, kDeviceIoError, kPlaceProbeClose},
      {"read: open", Operation::Load, Call::Open, 1, EACCES, kPathFileAccessError, kPlaceReadOpen},
      {"read: take the length", Operation::Load, Call::StatOpen, 1, EIO, kDeviceIoError,
       kPlaceReadLength},
      {"read: a line", Operation::Load, Call::Read, 0, EIO, kDeviceIoError, kPlaceReadLine},
      {"read: close", Operation::Load, Call::Close, 1, EIO, kDeviceIoError, kPlaceReadClose},
      {"write: open", Operation::Save, Call::Open, 0, EIO, kDeviceIoError, kPlaceWriteOpen},
      {"write: take the file's status", Operation::Save, Call::StatOpen, 0, EIO, kDeviceIoError,
       kPlaceWriteFileStatus},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    WriteBytes(dir / "MG.CFG", kConfig);
    FailingFileSystem fs;
    fs.FailOn(c.call, c.error, "MG.CFG", c.skip, 1);
    SettingsRecord record;
    const Outcome outcome = RunCatching([&] {
      if (c.operation == Operation::Load) {
        LoadConfigFile(dir / "MG.CFG", record, fs);
      } else {
        SaveConfigFile(dir / "MG.CFG", record, fs);
      }
    });
    EXPECT_EQ(outcome.number, c.number);
    EXPECT_EQ(outcome.place, c.place);
    EXPECT_EQ(ReadBytes(dir / "MG.CFG"), kConfig);
  }
}

// The file the probe found is a directory by the time it is opened for reading.
TEST(FailingPlaces, ReadingWhatBecameADirectory) {
  ScratchDir dir;
  WriteBytes(dir / "MG.CFG", kConfig);
  TurnsIntoDirectory fs(1);
  SettingsRecord record;
  const Outcome outcome = RunCatching([&] { LoadConfigFile(dir / "MG.CFG", record, fs); });
  EXPECT_EQ(outcome.number, kPathFileAccessError);
  EXPECT_EQ(outcome.place, kPlaceReadDirectory);
}

// The file the probe found is a FIFO by the time it is opened for reading: it cannot hold
// the lines, and nothing of it is read.
TEST(FailingPlaces, ReadingWhatBecameAFifo) {
  MemoryFileSystem fs;
  fs.Put("MG.CFG", kConfig);
  fs.TurnIntoFifoAt(1);
  SettingsRecord record;
  const Outcome outcome = RunCatching([&] { LoadConfigFile("MG.CFG", record, fs); });
  EXPECT_EQ(outcome.number, kDeviceUnavailable);
  EXPECT_EQ(outcome.place, kPlaceReadNotAFile);
  EXPECT_EQ(record.bbsName, "");
  EXPECT_EQ(fs.OpenCount(), 0u);
}

// A symbolic link to the file, whose target cannot be read, fails before anything is
// written; the comments file reports the same place under its own segment.
TEST(FailingPlaces, LinkThatCannotBeFollowed) {
  ScratchDir dir;
  WriteBytes(dir / "REAL.TXT", "");
  ASSERT_EQ(symlink("REAL.TXT", (dir / "MG.TXT").c_str()), 0);
  CurrentDirectory inside(dir.Path());
  FailingFileSystem fs;
  fs.FailOn(Call::ReadLink, EIO, "MG.TXT");
  SettingsRecord record;
  record.comments[0] = "won";
  const Outcome outcome = RunCatching([&] { SaveCommentsFile(record, fs); });
  EXPECT_EQ(outcome.number, kDeviceIoError);
  EXPECT_EQ(outcome.place, On(FileRole::Comments, kPlaceWriteLink));
  EXPECT_EQ(ReadBytes(dir / "REAL.TXT"), "");
}

}  // namespace
}  // namespace dezaridu
