// The usage text and the version; the version comes from the build (the project's version
// in CMakeLists.txt).
#include "app/help_and_version.h"

#ifndef DEZARIDU_VERSION
#error "DEZARIDU_VERSION is set by the build"
#endif

namespace dezaridu {
namespace {

// Adjacent literals join into one constant; the preprocessor picks its last paragraph, with a
// backslash path and README.txt on Windows and a slash path and the manual page elsewhere.
constexpr std::string_view kHelpText =
    "Usage: dezaridu NAME.CFG\n"
    "\n"
    "Edits the settings of the Marrowgate card game on one 80x25 form: the\n"
    "configuration file NAME.CFG (seven settings) and the comments file MG.TXT in\n"
    "the current directory (ten comments). Both are saved as the game reads them,\n"
    "with CR LF line ends and code page 437 bytes.\n"
    "\n"
    "  -h, --help, /?   show this text and end\n"
    "  --version        show the version and end\n"
    "\n"
#ifdef _WIN32
    "Any other words are the file name; to edit a file whose name begins with '-',\n"
    "write it as .\\-NAME. The keys, the files and the error reports are described\n"
    "in README.txt beside dezaridu.exe.\n";
#else
    "Any other words are the file name; to edit a file whose name begins with '-',\n"
    "write it as ./-NAME. The keys, the files and the error reports are described\n"
    "in the manual page dezaridu(1): man dezaridu.\n";
#endif

// DEZARIDU_VERSION must expand to a string literal, since it is joined to the literals around it;
// the #error above stops a build that leaves it undefined.
constexpr std::string_view kVersionText = "dezaridu " DEZARIDU_VERSION "\n";

}  // namespace

std::string_view HelpText() { return kHelpText; }
std::string_view VersionText() { return kVersionText; }

// Matching is exact and case-sensitive, so "--HELP" or "-help" give nullopt like any other word;
// the views returned point at static constants and stay valid for the whole run.
std::optional<std::string_view> HelpOrVersionText(std::string_view word) {
  if (word == "--help" || word == "-h" || word == "/?") return kHelpText;
  if (word == "--version") return kVersionText;
  return std::nullopt;
}

}  // namespace dezaridu
