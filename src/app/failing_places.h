// Failing places of the program itself (segment 0010).
#pragma once

#include "support/fatal_error.h"

namespace dezaridu {

constexpr FailingPlace kPlaceRun{0x0010, 0x0010};  // Memory ran out outside the storage for texts

}  // namespace dezaridu
