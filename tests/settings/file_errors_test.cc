// The host error numbers behind each message, column by column.
#include "settings/file_errors.h"

#include <gtest/gtest.h>

#include <cerrno>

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
    EXPECT_EQ(FileErrorNumber(c.step, c.error), c.number)
        << "step " << static_cast<int>(c.step) << " errno " << c.error;
  }
}

}  // namespace
}  // namespace dezaridu
