// The one table from host error numbers to error numbers.
#include "settings/file_errors.h"

#include <cerrno>

namespace dezaridu {
namespace {

struct ErrorRow {
  int error;
  int probe;
  int openRead;
  int openWrite;
  int transfer;  // reading, writing, flushing, closing, renaming
  // The host refused this access to this file: another access (less of it, or another way
  // of saving) may still be let through.
  bool refusal = false;
};

constexpr ErrorRow kRows[] = {
    // A directory of the path is missing or is not a directory. With O_CREAT the only
    // ENOENT left is a missing directory; without it (reading) the file itself is missing.
    {ENOENT, kPathNotFound, kFileNotFound, kPathNotFound, kPathFileAccessError},
    {ENOTDIR, kPathNotFound, kPathNotFound, kPathNotFound, kPathFileAccessError},
    {ELOOP, kPathNotFound, kPathNotFound, kPathNotFound, kPathFileAccessError},
    {ENAMETOOLONG, kBadFileName, kBadFileName, kBadFileName, kBadFileName},
    // Access refused: permission bits, a directory where a file should be.
    {EACCES, kPathFileAccessError, kPathFileAccessError, kPathFileAccessError, kPathFileAccessError,
     true},
    {EPERM, kPathFileAccessError, kPathFileAccessError, kPathFileAccessError, kPathFileAccessError,
     true},
    {EISDIR, kPathFileAccessError, kPathFileAccessError, kPathFileAccessError, kPathFileAccessError,
     true},
    // Write-protected media, a file in use, a lock held by another program.
    {EROFS, kPermissionDenied, kPermissionDenied, kPermissionDenied, kPermissionDenied, true},
    {ETXTBSY, kPermissionDenied, kPermissionDenied, kPermissionDenied, kPermissionDenied, true},
    {EBUSY, kPermissionDenied, kPermissionDenied, kPermissionDenied, kPermissionDenied, true},
    {EAGAIN, kPermissionDenied, kPermissionDenied, kPermissionDenied, kPermissionDenied, true},
    {ENOLCK, kPermissionDenied, kPermissionDenied, kPermissionDenied, kPermissionDenied, true},
    {EDEADLK, kPermissionDenied, kPermissionDenied, kPermissionDenied, kPermissionDenied, true},
    // No room: at a create the directory cannot take another entry; while writing the
    // data does not fit.
    {ENOSPC, kTooManyFiles, kFileNotFound, kTooManyFiles, kDiskFull},
    {EDQUOT, kTooManyFiles, kFileNotFound, kTooManyFiles, kDiskFull},
    {EFBIG, kPathFileAccessError, kFileNotFound, kTooManyFiles, kDiskFull},
    // What the drive itself reports.
    {EIO, kDeviceIoError, kDeviceIoError, kDeviceIoError, kDeviceIoError},
    {ENXIO, kDeviceUnavailable, kDeviceUnavailable, kDeviceUnavailable, kDeviceUnavailable},
    {ENODEV, kDeviceUnavailable, kDeviceUnavailable, kDeviceUnavailable, kDeviceUnavailable},
#ifdef ENOMEDIUM
    {ENOMEDIUM, kDiskNotReady, kDiskNotReady, kDiskNotReady, kDiskNotReady},
#endif
#ifdef EMEDIUMTYPE
    {EMEDIUMTYPE, kDiskMediaError, kDiskMediaError, kDiskMediaError, kDiskMediaError},
#endif
    {ENOMEM, kOutOfMemory, kOutOfMemory, kOutOfMemory, kOutOfMemory},
};

// Everything else, such as no free descriptor (EMFILE, ENFILE).
constexpr ErrorRow kOtherwise = {0, kPathFileAccessError, kFileNotFound, kTooManyFiles,
                                 kPathFileAccessError};

int Column(const ErrorRow& row, FileStep step) {
  switch (step) {
    case FileStep::Probe:
      return row.probe;
    case FileStep::OpenRead:
      return row.openRead;
    case FileStep::OpenWrite:
      return row.openWrite;
    case FileStep::Transfer:
      break;
  }
  return row.transfer;
}

}  // namespace

bool IsAccessRefusal(int error) {
  for (const ErrorRow& row : kRows) {
    if (row.error == error) return row.refusal;
  }
  return false;
}

int FileErrorNumber(FileStep step, int error) {
  for (const ErrorRow& row : kRows) {
    if (row.error == error) return Column(row, step);
  }
  return Column(kOtherwise, step);
}

void FailFileStep(FileStep step, int error, FailingPlace place) {
  FatalError(FileErrorNumber(step, error), place);
}

}  // namespace dezaridu
