// The input fields that the field editor works on.
#pragma once

#include <string>
#include <vector>

namespace dezaridu {

enum FieldKind : int {
  AnyText = 0,
  Digits = 1,
  SignedNumber = 2,
};

// One input field: `width` cells of screen row `row` from column `column` on.
struct FormField {
  std::string text;
  int width = 1;
  int escapeLock = 0;  // 1: Esc beeps instead of ending editing while this field is current
  int row = 1;
  int column = 1;
  int kind = AnyText;
};

// The fields in the order the editor steps through them; field 1 is entries[0].
using FieldTable = std::vector<FormField>;

}  // namespace dezaridu
