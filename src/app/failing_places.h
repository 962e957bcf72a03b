// Failing places of the program itself (segment 0010).
#pragma once

#include "support/fatal_error.h"

namespace dezaridu {

constexpr FailingPlace kPlaceRun{0x0010, 0x0010};  // memory ran out outside text storage

}  // namespace dezaridu
