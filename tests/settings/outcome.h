// The fatal error an action of the settings files raised, on either host.
#pragma once

#include <functional>

#include "support/fatal_error.h"

namespace dezaridu {

// What an action ended with: error number 0 when it raised no fatal error.
struct Outcome {
  int number = 0;
  FailingPlace place{0, 0};
};

inline Outcome RunCatching(const std::function<void()>& action) {
  try {
    action();
  } catch (const FatalErrorRaised& raised) {
    return {raised.number, raised.place};
  }
  return {};
}

}  // namespace dezaridu
