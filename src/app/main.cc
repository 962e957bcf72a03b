// Wires the console, the settings files and the field editor into one run, and is the
// only place that ends the process.
#include <unistd.h>

#include <new>
#include <optional>
#include <span>
#include <string_view>

#include "app/help_and_version.h"
#include "app/session.h"
#include "platform/posix/file_system.h"
#include "platform/posix/signals.h"
#include "platform/posix/terminal.h"
#include "platform/posix/write_all.h"
#include "support/fatal_error.h"

namespace dezaridu {
namespace {

// When the whole command line is one of the words of help_and_version.h, writes its text on
// standard output and gives the exit status (0, or 1 when the text could not be written).
std::optional<int> AnswerHelpOrVersion(int argc, const char* const* argv) {
  if (argc != 2) return std::nullopt;
  const std::optional<std::string_view> text = HelpOrVersionText(argv[1]);
  if (!text) return std::nullopt;
  return WriteAllToFd(STDOUT_FILENO, *text) ? 0 : 1;
}

int Run(int argc, char** argv) {
  const TerminalSetup setup = StandardTerminalSetup();
  if (setup.dumb) {
    // Nothing has been sent to the terminal and no file touched: only the report.
    if (setup.ownsScreenFd) close(setup.screenFd);
    WriteAllToFd(STDOUT_FILENO, StartupReportText(kDumbTerminalText));
    return 1;
  }
  ScreenBuffer screen;
  Terminal terminal(screen, setup);
  const std::span<const char* const> arguments{argv + 1,
                                               static_cast<std::size_t>(argc > 0 ? argc - 1 : 0)};
  return RunSession(arguments, screen, terminal, RealFileSystem());
}

}  // namespace
}  // namespace dezaridu

int main(int argc, char** argv) {
  using namespace dezaridu;
  // Before anything opens a file.
  RepairStandardDescriptors();
  if (std::optional<int> status = AnswerHelpOrVersion(argc, argv)) return *status;
  InstallSignalHandlers();
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    // Nothing is on the screen yet (a terminal taken before memory ran out was handed
    // back on the way here): the start-up form of the report, without allocating.
    WriteAllToFd(STDOUT_FILENO, StartupReportText(ErrorMessage(kOutOfMemory)));
    return 1;
  }
}
