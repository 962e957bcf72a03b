// The command line as Windows hands it over: one UTF-16 line, the program's name first.
#pragma once

#include <string>
#include <string_view>

namespace dezaridu::windows {

// The text after the program's name (GetCommandLineW), as typed: blanks and quotes kept,
// nothing split, in code page 437; a character code page 437 cannot hold becomes '?'. The
// name ends at its closing quote when it starts with one, else at the first blank or tab.
std::string CommandTail(std::u16string_view commandLine);

}  // namespace dezaridu::windows
