// From the host's error numbers to the messages the operator sees.
//
// A host error travels through the FileSystem seam in errno. On POSIX that is errno itself.
// On Windows it is the GetLastError code lifted above every errno value (WindowsError), so
// that the errno values the common code itself gives (ENOSPC for a write that took nothing)
// and those the Windows file system answers for what has no meaning there (ENOTSUP for
// extended attributes) keep their meaning; each kind has its own table.
#pragma once

#include "support/fatal_error.h"

namespace dezaridu {

// What the failing call was doing. Opens differ by purpose: a missing file is created by
// the probe and by an open for writing, but is "File not found" for reading; a failure with
// no closer match reads differently in each column too.
enum class FileStep { Probe, OpenRead, OpenWrite, Transfer };

#ifdef _WIN32
constexpr int kWindowsErrorBase = 0x10000000;
// The seam's error number for Windows error `code` (GetLastError).
constexpr int WindowsError(unsigned long code) {
  return kWindowsErrorBase | static_cast<int>(code & 0x0FFFFFFF);
}
#endif

// The host-neutral names of the conditions the common logic branches on.
// The file itself is missing (its directory is there): ENOENT, ERROR_FILE_NOT_FOUND.
bool IsMissingFile(int error);
// A directory of the path is missing or is no directory: ENOENT, ENOTDIR,
// ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_DIRECTORY.
bool IsMissingPath(int error);
// A file that was to be made new exists already: EEXIST, ERROR_FILE_EXISTS.
bool IsExistingFile(int error);

// The error number (fatal_error.h) for host error `error` during `step`.
int FileErrorNumber(FileStep step, int error);

// True when `error` says the host refused this access to the file (permissions, a
// write-protected medium, a file in use or locked): a step with another access to try
// (less of it, or saving in place) tries it.
bool IsAccessRefusal(int error);

// Ends the run with the message for host error `error` during `step`, at `place`.
[[noreturn]] void FailFileStep(FileStep step, int error, FailingPlace place);

}  // namespace dezaridu
