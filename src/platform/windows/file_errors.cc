// The table from Windows' errors (GetLastError) to error numbers, with the columns of the
// table of std::errc's conditions (settings/file_errors.cc).
#include "platform/windows/file_errors.h"

#include <windows.h>

#include <string>

#include "settings/file_errors.h"

// A quota that a volume or share sets per user; mingw-w64's headers lack its name.
#ifndef ERROR_DISK_QUOTA_EXCEEDED
#define ERROR_DISK_QUOTA_EXCEEDED 1295L
#endif

namespace dezaridu {
namespace {

constexpr HostErrorRow Win(DWORD code, int probe, int openRead, int openWrite, int transfer,
                           bool refusal = false) {
  return {static_cast<int>(code), {probe, openRead, openWrite, transfer, refusal}};
}

constexpr HostErrorRow kRows[] = {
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

class Category : public HostErrorCategory {
 public:
  constexpr Category() : HostErrorCategory(kRows) {}
  const char* name() const noexcept override { return "windows"; }
  std::string message(int value) const override {
    return "Windows error " + std::to_string(static_cast<unsigned long>(value));
  }
  // Only the conditions the common logic branches on: a missing file, a missing directory
  // of the path, a file that exists already. Every other code means only its own row.
  bool equivalent(int value, const std::error_condition& condition) const noexcept override {
    if (condition.category() != std::generic_category()) return false;
    switch (static_cast<DWORD>(value)) {
      case ERROR_FILE_NOT_FOUND:
        return condition == std::errc::no_such_file_or_directory;
      case ERROR_PATH_NOT_FOUND:
      case ERROR_DIRECTORY:
        return condition == std::errc::not_a_directory;
      case ERROR_FILE_EXISTS:
      case ERROR_ALREADY_EXISTS:
        return condition == std::errc::file_exists;
    }
    return false;
  }
};

}  // namespace

const std::error_category& WindowsErrorCategory() {
  static const Category category;
  return category;
}

}  // namespace dezaridu
