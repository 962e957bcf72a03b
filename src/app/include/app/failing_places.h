// Failing places of the program itself (segment 0010).
#pragma once

#include "support/fatal_error.h"

namespace dezaridu {

// Memory ran out outside the storage for texts.
constexpr FailingPlace kPlaceRun{0x0010, 0x0010};

}  // namespace dezaridu
