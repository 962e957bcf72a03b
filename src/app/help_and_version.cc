// The usage text and the version; the version comes from the build (the project's version
// in CMakeLists.txt).
#include "app/help_and_version.h"

#include <unistd.h>

#include <string>

#include "platform/posix/write_all.h"

#ifndef DEZARIDU_VERSION
#error "DEZARIDU_VERSION is set by the build"
#endif

namespace dezaridu {
namespace {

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
    "Any other words are the file name; to edit a file whose name begins with '-',\n"
    "write it as ./-NAME. The keys, the files and the error reports are described\n"
    "in the manual page dezaridu(1): man dezaridu.\n";

constexpr std::string_view kVersionText = "dezaridu " DEZARIDU_VERSION "\n";

}  // namespace

std::string_view HelpText() { return kHelpText; }
std::string_view VersionText() { return kVersionText; }

std::optional<int> AnswerHelpOrVersion(int argc, const char* const* argv) {
  if (argc != 2) return std::nullopt;
  const std::string_view word = argv[1];
  std::string_view text;
  if (word == "--help" || word == "-h" || word == "/?") {
    text = kHelpText;
  } else if (word == "--version") {
    text = kVersionText;
  } else {
    return std::nullopt;
  }
  return WriteAllToFd(STDOUT_FILENO, text) ? 0 : 1;
}

}  // namespace dezaridu
