// The error message table and the report texts.
#include "support/fatal_error.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace dezaridu {
namespace {

// ErrorMessage searches this table in order. The array's stated count of 16 has to grow with any
// new entry. If there are fewer initialisers, the spare slots become {0, ""}, and number 0 would
// then match one of them.
constexpr std::array<std::pair<int, std::string_view>, 16> kMessages{{
    {kIllegalFunctionCall, "Illegal function call"},
    {kOutOfMemory, "Out of memory"},
    {kOutOfStringSpace, "Out of string space"},
    {kDeviceFault, "Device fault"},
    {kFileNotFound, "File not found"},
    {kDeviceIoError, "Device I/O error"},
    {kDiskFull, "Disk full"},
    {kInputPastEndOfFile, "Input past end of file"},
    {kBadFileName, "Bad file name"},
    {kTooManyFiles, "Too many files"},
    {kDeviceUnavailable, "Device unavailable"},
    {kPermissionDenied, "Permission denied"},
    {kDiskNotReady, "Disk not ready"},
    {kDiskMediaError, "Disk-media error"},
    {kPathFileAccessError, "Path/File access error"},
    {kPathNotFound, "Path not found"},
}};

}  // namespace

std::string_view ErrorMessage(int number) {
  for (const auto& [n, text] : kMessages) {
    if (n == number) return text;
  }
  return "Unprintable error";
}

void ReportText::Append(std::string_view text) {
  // Copies only the room that is left, so text past kCapacity is dropped without notice. With 150
  // bytes held, a 20-byte text adds 10 bytes, and every later append adds nothing.
  const std::size_t n = std::min(text.size(), kCapacity - size_);
  std::memcpy(bytes_ + size_, text.data(), n);
  size_ += n;
}

ReportText FatalReportText(int number, FailingPlace place) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  char code[9];
  // Each 16-bit value becomes four hex digits, highest nibble first, using shifts of 12, 8, 4 and
  // 0. For example, segment 0x1A2F gives "1A2F". `code` has no closing NUL, so it is appended with
  // its exact size of 9.
  for (int i = 0; i < 4; ++i) {
    code[i] = kDigits[(place.segment >> (12 - 4 * i)) & 0xF];
    code[5 + i] = kDigits[(place.offset >> (12 - 4 * i)) & 0xF];
  }
  code[4] = ':';
  ReportText text;
  text.Append("\r\n");
  text.Append(ErrorMessage(number));
  text.Append(" in ");
  text.Append("module ");
  text.Append("DEZARIDU");
  text.Append(" at address ");
  text.Append({code, sizeof code});
  text.Append("\r\n");
  return text;
}

ReportText StartupReportText(std::string_view text) {
  ReportText report;
  report.Append("\r\n");
  report.Append(text);
  report.Append("\r\n");
  return report;
}

void FatalError(int number, FailingPlace place) { throw FatalErrorRaised{number, place}; }

}  // namespace dezaridu
