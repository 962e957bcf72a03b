// The error message table and the report texts.
#include "support/fatal_error.h"

#include <array>
#include <cstdio>
#include <utility>

namespace dezaridu {
namespace {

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

std::string FormatFailingPlace(FailingPlace place) {
  char text[10];
  std::snprintf(text, sizeof text, "%04X:%04X", static_cast<unsigned>(place.segment),
                static_cast<unsigned>(place.offset));
  return text;
}

std::string FatalReportText(int number, FailingPlace place) {
  std::string text = "\r\n";
  text += ErrorMessage(number);
  text += " in ";
  text += "module ";
  text += "DEZARIDU";
  text += " at address ";
  text += FormatFailingPlace(place);
  text += "\r\n";
  return text;
}

std::string StartupReportText(std::string_view text) {
  std::string report = "\r\n";
  report += text;
  report += "\r\n";
  return report;
}

void FatalError(int number, FailingPlace place) { throw FatalErrorRaised{number, place}; }

}  // namespace dezaridu
