// Failing places of the text console (segment 0040).
#pragma once

#include "support/fatal_error.h"

namespace dezaridu {

// Colours out of range.
constexpr FailingPlace kPlaceSetColours{0x0040, 0x0010};
// Row, column or cursor shape out of range.
constexpr FailingPlace kPlaceLocateCursor{0x0040, 0x0020};
// A cell asked for outside the screen.
constexpr FailingPlace kPlaceScreenRead{0x0040, 0x0030};

}  // namespace dezaridu
