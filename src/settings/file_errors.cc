// The table from the conditions of std::errc to error numbers; a host's own errors find
// their row through their category (HostErrorCategory).
#include "settings/file_errors.h"

namespace dezaridu {
namespace {

struct ErrorRow {
  std::errc error;
  FileErrorMeaning meaning;
};

constexpr ErrorRow Row(std::errc error, int probe, int openRead, int openWrite, int transfer,
                       bool refusal = false) {
  return {error, {probe, openRead, openWrite, transfer, refusal}};
}

constexpr ErrorRow kRows[] = {
    // A directory of the path is missing or is not a directory. With O_CREAT the only
    // ENOENT left is a missing directory; without it (reading) the file itself is missing.
    Row(std::errc::no_such_file_or_directory, kPathNotFound, kFileNotFound, kPathNotFound,
        kPathFileAccessError),
    Row(std::errc::not_a_directory, kPathNotFound, kPathNotFound, kPathNotFound,
        kPathFileAccessError),
    Row(std::errc::too_many_symbolic_link_levels, kPathNotFound, kPathNotFound, kPathNotFound,
        kPathFileAccessError),
    Row(std::errc::filename_too_long, kBadFileName, kBadFileName, kBadFileName, kBadFileName),
    // Access refused: permission bits, a directory where a file should be.
    Row(std::errc::permission_denied, kPathFileAccessError, kPathFileAccessError,
        kPathFileAccessError, kPathFileAccessError, true),
    Row(std::errc::operation_not_permitted, kPathFileAccessError, kPathFileAccessError,
        kPathFileAccessError, kPathFileAccessError, true),
    Row(std::errc::is_a_directory, kPathFileAccessError, kPathFileAccessError, kPathFileAccessError,
        kPathFileAccessError, true),
    // Write-protected media, a file in use, a lock held by another program.
    Row(std::errc::read_only_file_system, kPermissionDenied, kPermissionDenied, kPermissionDenied,
        kPermissionDenied, true),
    Row(std::errc::text_file_busy, kPermissionDenied, kPermissionDenied, kPermissionDenied,
        kPermissionDenied, true),
    Row(std::errc::device_or_resource_busy, kPermissionDenied, kPermissionDenied, kPermissionDenied,
        kPermissionDenied, true),
    Row(std::errc::resource_unavailable_try_again, kPermissionDenied, kPermissionDenied,
        kPermissionDenied, kPermissionDenied, true),
    Row(std::errc::no_lock_available, kPermissionDenied, kPermissionDenied, kPermissionDenied,
        kPermissionDenied, true),
    Row(std::errc::resource_deadlock_would_occur, kPermissionDenied, kPermissionDenied,
        kPermissionDenied, kPermissionDenied, true),
    // No room: at a create the directory cannot take another entry; while writing the
    // data does not fit.
    Row(std::errc::no_space_on_device, kTooManyFiles, kFileNotFound, kTooManyFiles, kDiskFull),
    Row(std::errc::file_too_large, kPathFileAccessError, kFileNotFound, kTooManyFiles, kDiskFull),
    // What the drive itself reports.
    Row(std::errc::io_error, kDeviceIoError, kDeviceIoError, kDeviceIoError, kDeviceIoError),
    Row(std::errc::no_such_device_or_address, kDeviceUnavailable, kDeviceUnavailable,
        kDeviceUnavailable, kDeviceUnavailable),
    Row(std::errc::no_such_device, kDeviceUnavailable, kDeviceUnavailable, kDeviceUnavailable,
        kDeviceUnavailable),
    Row(std::errc::not_enough_memory, kOutOfMemory, kOutOfMemory, kOutOfMemory, kOutOfMemory),
};

// Everything else, such as no free descriptor (EMFILE, ENFILE).
constexpr FileErrorMeaning kOtherwise = {kPathFileAccessError, kFileNotFound, kTooManyFiles,
                                         kPathFileAccessError};

const FileErrorMeaning* FindMeaning(std::error_code error) {
  if (const auto* host = dynamic_cast<const HostErrorCategory*>(&error.category())) {
    if (const FileErrorMeaning* meaning = host->Meaning(error.value())) return meaning;
  }
  const std::error_condition condition = error.default_error_condition();
  if (condition.category() != std::generic_category()) return nullptr;
  for (const ErrorRow& row : kRows) {
    if (static_cast<int>(row.error) == condition.value()) return &row.meaning;
  }
  return nullptr;
}

int Column(const FileErrorMeaning& meaning, FileStep step) {
  switch (step) {
    case FileStep::Probe:
      return meaning.probe;
    case FileStep::OpenRead:
      return meaning.openRead;
    case FileStep::OpenWrite:
      return meaning.openWrite;
    case FileStep::Transfer:
      break;
  }
  return meaning.transfer;
}

}  // namespace

const FileErrorMeaning* HostErrorCategory::Meaning(int value) const noexcept {
  for (const HostErrorRow& row : rows_) {
    if (row.error == value) return &row.meaning;
  }
  return nullptr;
}

bool IsMissingFile(std::error_code error) { return error == std::errc::no_such_file_or_directory; }

bool IsMissingPath(std::error_code error) {
  return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
}

bool IsExistingFile(std::error_code error) { return error == std::errc::file_exists; }

bool IsAccessRefusal(std::error_code error) {
  const FileErrorMeaning* meaning = FindMeaning(error);
  return meaning != nullptr && meaning->refusal;
}

int FileErrorNumber(FileStep step, std::error_code error) {
  const FileErrorMeaning* meaning = FindMeaning(error);
  return Column(meaning != nullptr ? *meaning : kOtherwise, step);
}

void FailFileStep(FileStep step, std::error_code error, FailingPlace place) {
  FatalError(FileErrorNumber(step, error), place);
}

}  // namespace dezaridu
