// The form as the sysop should see it, cell by cell, as code page 437 bytes in PC colours,
// and the settings files' bytes: what every whole-program test of the form expects,
// whatever shows the screen (a terminal emulator, a Windows console).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "vocabulary.h"

namespace dezaridu::e2e {

constexpr int kFieldCount = 17;
constexpr int kScreenBlue = 1;
constexpr int kBrightWhite = 15;
constexpr int kYellow = 14;
constexpr int kBlack = 0;

struct FieldPlace {
  int row;
  int column;
  int width;
};

// Fields 1-17, in the order the cursor steps through them.
extern const std::array<FieldPlace, kFieldCount> kFields;

// One cell as the program means it: a code page 437 byte in PC colours.
struct ExpectedCell {
  std::uint8_t byte = ' ';
  int foreground = kBrightWhite;
  int background = kScreenBlue;
};

using ExpectedScreen = std::array<std::array<ExpectedCell, 80>, 25>;

// The whole form: title, rules, labels, hints and help lines in bright white on blue, and
// the 17 fields in yellow on black showing `fieldTexts` fitted to their widths (cut, or
// filled with blanks). Fewer texts than fields leave the rest blank.
ExpectedScreen ExpectedForm(const std::vector<std::string>& fieldTexts);

// The glyph that shows `byte` on the form: NUL, the blank and 255 all show as a blank.
char32_t ShownGlyph(std::uint8_t byte);

}  // namespace dezaridu::e2e
