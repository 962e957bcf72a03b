// The terminal database (ncurses' terminfo): what the terminal that TERM names sends for
// the editor's keys.
#pragma once

#include "console/terminal_keys.h"

namespace dezaridu {

// The key capabilities of the entry named `term`, read once; an empty lookup where there
// is no such entry or it cannot be read, which is no failure.
CapabilityLookup ReadTerminalEntry(const char* term);

}  // namespace dezaridu
