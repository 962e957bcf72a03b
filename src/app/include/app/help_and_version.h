// The answers to `--help`, `-h`, `/?` and `--version`, given before the editor starts:
// nothing is drawn and no file is touched.
#pragma once

#include <optional>
#include <string_view>

namespace dezaridu {

// The usage text and the version line, as written on standard output.
std::string_view HelpText();
std::string_view VersionText();

// When the whole command line is exactly one of the words above, writes its text on
// standard output and gives the exit status (0, or 1 when the text could not be
// written). Any other command line, including `--HELP` or `-x`, names a file: nullopt.
std::optional<int> AnswerHelpOrVersion(int argc, const char* const* argv);

}  // namespace dezaridu
