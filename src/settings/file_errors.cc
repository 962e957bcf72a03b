// The tables from host error numbers to error numbers: errno's, and on Windows
// GetLastError's, with the same columns.
#include "settings/file_errors.h"

#include <cerrno>
#include <span>

#ifdef _WIN32
#include <windows.h>

// A quota that a volume or share sets per user; mingw-w64's headers lack its name.
#ifndef ERROR_DISK_QUOTA_EXCEEDED
#define ERROR_DISK_QUOTA_EXCEEDED 1295L
#endif
#endif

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
#ifdef EDQUOT
    {EDQUOT, kTooManyFiles, kFileNotFound, kTooManyFiles, kDiskFull},
#endif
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

#ifdef _WIN32
// The same columns for Windows' errors (GetLastError), as WindowsError carries them.
constexpr ErrorRow Win(DWORD code, int probe, int openRead, int openWrite, int transfer,
                       bool refusal = false) {
  return {WindowsError(code), probe, openRead, openWrite, transfer, refusal};
}

constexpr ErrorRow kWindowsRows[] = {
    // Opening without creating: the file is missing. A missing directory is found before.
    Win(ERROR_FILE_NOT_FOUND, kPathNotFound, kFileNotFound, kPathNotFound, kPathFileAccessError),
    Win(ERROR_PATH_NOT_FOUND, kPathNotFound, kPathNotFound, kPathNotFound, kPathFileAccessError),
    Win(ERROR_DIRECTORY, kPathNotFound, kPathNotFound, kPathNotFound, kPathFileAccessError),
    Win(ERROR_INVALID_NAME, kBadFileName, kBadFileName, kBadFileName, kBadFileName),
    Win(ERROR_BAD_PATHNAME, kBadFileName, kBadFileName, kBadFileName, kBadFileName),
    Win(ERROR_FILENAME_EXCED_RANGE, kBadFileName, kBadFileName, kBadFileName, kBadFileName),
    // Access refused: the read-only attribute, the access list, a directory where a file
    // should be; a replace that could not take the old file away (nothing changed).
    Win(ERROR_ACCESS_DENIED, kPathFileAccessError, kPathFileAccessError, kPathFileAccessError,
        kPathFileAccessError, true),
    Win(ERROR_UNABLE_TO_REMOVE_REPLACED, kPathFileAccessError, kPathFileAccessError,
        kPathFileAccessError, kPathFileAccessError, true),
    // Another program holds the file open without sharing it, or has locked a part of it; a
    // write-protected disk.
    Win(ERROR_SHARING_VIOLATION, kPermissionDenied, kPermissionDenied, kPermissionDenied,
        kPermissionDenied, true),
    Win(ERROR_LOCK_VIOLATION, kPermissionDenied, kPermissionDenied, kPermissionDenied,
        kPermissionDenied, true),
    Win(ERROR_WRITE_PROTECT, kPermissionDenied, kPermissionDenied, kPermissionDenied,
        kPermissionDenied, true),
    // No room: at a create the directory cannot take another entry; while writing the
    // data does not fit.
    Win(ERROR_DISK_FULL, kTooManyFiles, kFileNotFound, kTooManyFiles, kDiskFull),
    Win(ERROR_HANDLE_DISK_FULL, kTooManyFiles, kFileNotFound, kTooManyFiles, kDiskFull),
    Win(ERROR_DISK_QUOTA_EXCEEDED, kTooManyFiles, kFileNotFound, kTooManyFiles, kDiskFull),
    Win(ERROR_TOO_MANY_OPEN_FILES, kTooManyFiles, kTooManyFiles, kTooManyFiles, kTooManyFiles),
    // What the drive itself reports.
    Win(ERROR_NOT_READY, kDiskNotReady, kDiskNotReady, kDiskNotReady, kDiskNotReady),
    Win(ERROR_NO_MEDIA_IN_DRIVE, kDiskNotReady, kDiskNotReady, kDiskNotReady, kDiskNotReady),
    Win(ERROR_UNRECOGNIZED_MEDIA, kDiskMediaError, kDiskMediaError, kDiskMediaError,
        kDiskMediaError),
    Win(ERROR_WRITE_FAULT, kDeviceFault, kDeviceFault, kDeviceFault, kDeviceFault),
    Win(ERROR_CRC, kDeviceIoError, kDeviceIoError, kDeviceIoError, kDeviceIoError),
    Win(ERROR_SEEK, kDeviceIoError, kDeviceIoError, kDeviceIoError, kDeviceIoError),
    Win(ERROR_SECTOR_NOT_FOUND, kDeviceIoError, kDeviceIoError, kDeviceIoError, kDeviceIoError),
    Win(ERROR_READ_FAULT, kDeviceIoError, kDeviceIoError, kDeviceIoError, kDeviceIoError),
    Win(ERROR_GEN_FAILURE, kDeviceIoError, kDeviceIoError, kDeviceIoError, kDeviceIoError),
    Win(ERROR_IO_DEVICE, kDeviceIoError, kDeviceIoError, kDeviceIoError, kDeviceIoError),
    // A drive, unit or network share that is not there.
    Win(ERROR_INVALID_DRIVE, kDeviceUnavailable, kDeviceUnavailable, kDeviceUnavailable,
        kDeviceUnavailable),
    Win(ERROR_BAD_UNIT, kDeviceUnavailable, kDeviceUnavailable, kDeviceUnavailable,
        kDeviceUnavailable),
    Win(ERROR_DEV_NOT_EXIST, kDeviceUnavailable, kDeviceUnavailable, kDeviceUnavailable,
        kDeviceUnavailable),
    Win(ERROR_DEVICE_NOT_CONNECTED, kDeviceUnavailable, kDeviceUnavailable, kDeviceUnavailable,
        kDeviceUnavailable),
    Win(ERROR_BAD_NETPATH, kDeviceUnavailable, kDeviceUnavailable, kDeviceUnavailable,
        kDeviceUnavailable),
    Win(ERROR_BAD_NET_NAME, kDeviceUnavailable, kDeviceUnavailable, kDeviceUnavailable,
        kDeviceUnavailable),
    Win(ERROR_NETNAME_DELETED, kDeviceIoError, kDeviceIoError, kDeviceIoError, kDeviceIoError),
    Win(ERROR_NOT_ENOUGH_MEMORY, kOutOfMemory, kOutOfMemory, kOutOfMemory, kOutOfMemory),
    Win(ERROR_OUTOFMEMORY, kOutOfMemory, kOutOfMemory, kOutOfMemory, kOutOfMemory),
};
#endif

// Everything else, such as no free descriptor (EMFILE, ENFILE).
constexpr ErrorRow kOtherwise = {0, kPathFileAccessError, kFileNotFound, kTooManyFiles,
                                 kPathFileAccessError};

// The table of the kind of `error`.
std::span<const ErrorRow> RowsFor([[maybe_unused]] int error) {
#ifdef _WIN32
  if ((error & kWindowsErrorBase) != 0) return kWindowsRows;
#endif
  return kRows;
}

const ErrorRow* FindRow(int error) {
  for (const ErrorRow& row : RowsFor(error)) {
    if (row.error == error) return &row;
  }
  return nullptr;
}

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

bool IsMissingFile(int error) {
#ifdef _WIN32
  if (error == WindowsError(ERROR_FILE_NOT_FOUND)) return true;
#endif
  return error == ENOENT;
}

bool IsMissingPath(int error) {
#ifdef _WIN32
  for (const DWORD code : {ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_DIRECTORY}) {
    if (error == WindowsError(code)) return true;
  }
#endif
  return error == ENOENT || error == ENOTDIR;
}

bool IsExistingFile(int error) {
#ifdef _WIN32
  if (error == WindowsError(ERROR_FILE_EXISTS) || error == WindowsError(ERROR_ALREADY_EXISTS)) {
    return true;
  }
#endif
  return error == EEXIST;
}

bool IsAccessRefusal(int error) {
  const ErrorRow* row = FindRow(error);
  return row != nullptr && row->refusal;
}

int FileErrorNumber(FileStep step, int error) {
  const ErrorRow* row = FindRow(error);
  return Column(row != nullptr ? *row : kOtherwise, step);
}

void FailFileStep(FileStep step, int error, FailingPlace place) {
  FatalError(FileErrorNumber(step, error), place);
}

}  // namespace dezaridu
