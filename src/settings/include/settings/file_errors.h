// From the errors of the FileSystem seam to the messages the operator sees.
//
// An error carries its category. The conditions of C++'s std::errc (the errno names every
// host's C library shares) have one table here; a host's own errors (platform/) come with a
// category of their own that holds its table, and they mean something here only through it.
#pragma once

#include <span>
#include <system_error>

#include "support/fatal_error.h"

namespace dezaridu {

// What the failing call was doing. Opens differ by purpose: a missing file is created by
// the probe and by an open for writing, but is "File not found" for reading; a failure with
// no closer match reads differently in each column too.
enum class FileStep { Probe, OpenRead, OpenWrite, Transfer };

// What an error means in each step: the error number (fatal_error.h) of its message.
struct FileErrorMeaning {
  int probe;
  int openRead;
  int openWrite;
  int transfer;  // reading, writing, flushing, closing, renaming
  // The host refused this access to this file: another access (less of it, or another way
  // of saving) may still be let through.
  bool refusal = false;
};

// A row of a host's table: what its error `error` means.
struct HostErrorRow {
  int error;
  FileErrorMeaning meaning;
};

// The category of a host's errors, with its own table. Its errors may also be equivalent
// to conditions of std::errc (equivalent(), default_error_condition()): those the common
// logic branches on, and those that have no row of the host's own.
class HostErrorCategory : public std::error_category {
 public:
  constexpr explicit HostErrorCategory(std::span<const HostErrorRow> rows) : rows_(rows) {}

  // The meaning of host error `value`; null when the host has no row for it.
  const FileErrorMeaning* Meaning(int value) const noexcept;

 private:
  std::span<const HostErrorRow> rows_;
};

// The host-neutral names of the conditions the common logic branches on.
// The file itself is missing (its directory is there).
bool IsMissingFile(std::error_code error);
// A directory of the path is missing or is no directory.
bool IsMissingPath(std::error_code error);
// A file that was to be made new exists already.
bool IsExistingFile(std::error_code error);

// The error number (fatal_error.h) for `error` during `step`.
int FileErrorNumber(FileStep step, std::error_code error);

// True when `error` says the host refused this access to the file (permissions, a
// write-protected medium, a file in use or locked): a step with another access to try
// (less of it, or saving in place) tries it.
bool IsAccessRefusal(std::error_code error);

// Ends the run with the message for `error` during `step`, at `place`.
[[noreturn]] void FailFileStep(FileStep step, std::error_code error, FailingPlace place);

}  // namespace dezaridu
