// The terminal database (ncurses' terminfo): what the terminal that TERM names sends for
// the editor's keys.
#pragma once

#include <string>
#include <vector>

#include "console/terminal_keys.h"

namespace dezaridu {

// The key capabilities of the entry named `term`, read once; an empty lookup where there
// is no such entry or it cannot be read, which is no failure.
CapabilityLookup ReadTerminalEntry(const char* term);

// The directories searched for an entry, in order, given the values of TERMINFO, HOME and
// TERMINFO_DIRS (nullptr: not set): $TERMINFO, $HOME/.terminfo, each of $TERMINFO_DIRS,
// then the system's own; an empty element of the list is the system directory.
std::vector<std::string> TerminalDatabaseDirectories(const char* terminfo, const char* home,
                                                     const char* terminfoDirs);

}  // namespace dezaridu
