// The answers to `--help`, `-h`, `/?` and `--version`, given before the editor starts:
// nothing is drawn and no file is touched.
#pragma once

#include <optional>
#include <string_view>

namespace dezaridu {

// The usage text and the version line, as written on standard output.
std::string_view HelpText();
std::string_view VersionText();

// The text to write when the whole command line is exactly one of the words above. Any
// other command line, including `--HELP` or `-x`, names a file: nullopt.
std::optional<std::string_view> HelpOrVersionText(std::string_view word);

}  // namespace dezaridu
