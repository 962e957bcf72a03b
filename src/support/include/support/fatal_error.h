// The fatal error path: every failure of the program ends here, with a message from one
// table and the code of the place that failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace dezaridu {

// Error numbers and their messages, as the operator sees them.
enum ErrorNumber : int {
  kIllegalFunctionCall = 5,
  kOutOfMemory = 7,
  kOutOfStringSpace = 14,
  kDeviceFault = 25,
  kFileNotFound = 53,
  kDeviceIoError = 57,
  kDiskFull = 61,
  kInputPastEndOfFile = 62,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDiskMediaError = 72,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

// Where in the program a failing operation was requested: a stable code shown as
// SSSS:OOOO, the same in every build, listed in the README so an operator can look it up.
struct FailingPlace {
  std::uint16_t segment;
  std::uint16_t offset;
  friend bool operator==(const FailingPlace&, const FailingPlace&) = default;
};

// The message for an error number; "Unprintable error" for a number without an entry.
std::string_view ErrorMessage(int number);

// A report in fixed storage, so that it can be made and written with memory exhausted.
class ReportText {
 public:
  static constexpr std::size_t kCapacity = 160;
  // Appends `text`, cut at the capacity.
  void Append(std::string_view text);
  std::string_view View() const { return {bytes_, size_}; }
  operator std::string_view() const { return View(); }
  friend bool operator==(const ReportText& report, std::string_view text) {
    return report.View() == text;
  }

 private:
  char bytes_[kCapacity];
  std::size_t size_ = 0;
};

// The report line: line end, message, " in module DEZARIDU at address ", the place as
// "SSSS:OOOO" in upper-case hexadecimal, line end.
ReportText FatalReportText(int number, FailingPlace place);

// The start-up report: line end, text, line end; no module, no place, no key wait.
ReportText StartupReportText(std::string_view text);

constexpr std::string_view kHitAnyKey = "Hit any key to return to system";

// Thrown by FatalError and caught only by main, which hands the terminal back, writes
// the report and ends the run with status 1. Unwinding closes every open file.
struct FatalErrorRaised {
  int number;
  FailingPlace place;
};

// Ends the run with the report of `number` at `place`. Never returns.
[[noreturn]] void FatalError(int number, FailingPlace place);

}  // namespace dezaridu
