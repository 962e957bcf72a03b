/*
 * Checks the text of fatal error reports and the table of error messages. FatalReportText puts CR
 * LF, the message, " in module DEZARIDU at address ", and the place as two four-digit upper-case
 * hex fields joined by a colon, followed by a closing CR LF; {0xABC, 0xF} gives "0ABC:000F". A
 * number with no message of its own, such as 1 or 255, reads "Unprintable error". A startup report
 * holds only the message between the two CR LF pairs.
 */
#include "support/fatal_error.h"

#include <gtest/gtest.h>

namespace dezaridu {
namespace {

TEST(FatalReport, RunsMessageModuleAndPlaceTogetherOnOneLine) {
  EXPECT_EQ(FatalReportText(kFileNotFound, {0x0030, 0x0012}),
            "\r\nFile not found in module DEZARIDU at address 0030:0012\r\n");
}

TEST(FatalReport, EveryNumberHasItsMessage) {
  struct {
    int number;
    std::string_view message;
  } kCases[] = {
      {5, "Illegal function call"},
      {7, "Out of memory"},
      {14, "Out of string space"},
      {25, "Device fault"},
      {53, "File not found"},
      {57, "Device I/O error"},
      {61, "Disk full"},
      {62, "Input past end of file"},
      {64, "Bad file name"},
      {67, "Too many files"},
      {68, "Device unavailable"},
      {70, "Permission denied"},
      {71, "Disk not ready"},
      {72, "Disk-media error"},
      {75, "Path/File access error"},
      {76, "Path not found"},
      {1, "Unprintable error"},
      {255, "Unprintable error"},
  };
  // Streaming the number names which entry of the table went wrong.
  for (const auto& c : kCases) EXPECT_EQ(ErrorMessage(c.number), c.message) << c.number;
}

TEST(FatalReport, PlaceIsUpperCaseHexWithLeadingZeros) {
  EXPECT_EQ(FatalReportText(kDiskFull, {0xABC, 0xF}),
            "\r\nDisk full in module DEZARIDU at address 0ABC:000F\r\n");
}

TEST(FatalReport, StartupReportHasNoModuleOrPlace) {
  EXPECT_EQ(StartupReportText("Out of memory"), "\r\nOut of memory\r\n");
}

}  // namespace
}  // namespace dezaridu
