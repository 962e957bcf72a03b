// The host error numbers behind each message, column by column, and the refusals after
// which a step tries another access.
#include "settings/file_errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>

#include "platform/posix/file_errors.h"
#include "settings/failing_file_system.h"
#include "settings/failing_places.h"
#include "settings/scratch.h"
#include "settings/text_file.h"

namespace dezaridu {
namespace {

TEST(FileErrorNumber, MapsHostErrorsToTheMessagesOfEachStep) {
  constexpr auto P = FileStep::Probe;
  constexpr auto R = FileStep::OpenRead;
  constexpr auto W = FileStep::OpenWrite;
  constexpr auto T = FileStep::Transfer;
  const struct {
    FileStep step;
    int error;
    int number;
  } kCases[] = {
      // A missing file is created by the probe and for writing, so ENOENT there means a
      // missing directory; for reading it is the file.
      {P, ENOENT, kPathNotFound},
      {W, ENOENT, kPathNotFound},
      {R, ENOENT, kFileNotFound},
      {R, ENOTDIR, kPathNotFound},
      {W, EACCES, kPathFileAccessError},
      {R, EISDIR, kPathFileAccessError},
      {T, EPERM, kPathFileAccessError},
      {W, EROFS, kPermissionDenied},
      {R, ETXTBSY, kPermissionDenied},
      {W, EBUSY, kPermissionDenied},
      {T, EAGAIN, kPermissionDenied},
      {T, ENOSPC, kDiskFull},
      {T, EDQUOT, kDiskFull},
      {T, EFBIG, kDiskFull},
      // At a create, no room means the directory takes no further entry.
      {W, ENOSPC, kTooManyFiles},
      {P, EDQUOT, kTooManyFiles},
      {T, EIO, kDeviceIoError},
      {R, EIO, kDeviceIoError},
      {P, ENXIO, kDeviceUnavailable},
      {W, ENODEV, kDeviceUnavailable},
      {R, ENOMEDIUM, kDiskNotReady},
      {T, EMEDIUMTYPE, kDiskMediaError},
      {P, ENAMETOOLONG, kBadFileName},
      // No free descriptor, and every failure without a closer match.
      {P, EMFILE, kPathFileAccessError},
      {R, EMFILE, kFileNotFound},
      {W, ENFILE, kTooManyFiles},
      {T, EMFILE, kPathFileAccessError},
      {W, EINVAL, kTooManyFiles},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(FileErrorNumber(c.step, PosixError(c.error)), c.number)
        << "step " << static_cast<int>(c.step) << " errno " << c.error;
  }
}

}  // namespace
}  // namespace dezaridu

namespace dezaridu {
namespace {

// A refusal of the first access makes the probe ask with less; any other error ends it at
// the open.
TEST(ProbeFile, TriesLessAccessAfterARefusalOnly) {
  const struct {
    int error;
    bool refusal;
  } kCases[] = {{EACCES, true}, {EPERM, true},  {EROFS, true},   {ETXTBSY, true}, {EBUSY, true},
                {EAGAIN, true}, {ENOLCK, true}, {EDEADLK, true}, {EIO, false},    {EMFILE, false}};
  ScratchDir dir;
  WriteBytes(dir / "MG.CFG", "12345");
  for (const auto& c : kCases) {
    FailingFileSystem fs;
    fs.FailOn(Call::Open, c.error, "MG.CFG", 0, 1);
    std::uint64_t length = 0;
    const Outcome outcome = RunCatching([&] { length = ProbeFile(dir / "MG.CFG", fs); });
    if (c.refusal) {
      EXPECT_EQ(outcome.number, 0) << c.error;
      EXPECT_EQ(length, 5u) << c.error;
    } else {
      EXPECT_EQ(outcome.number, FileErrorNumber(FileStep::Probe, PosixError(c.error))) << c.error;
      EXPECT_EQ(outcome.place, kPlaceProbeOpen) << c.error;
    }
  }
}

}  // namespace
}  // namespace dezaridu
