// Wires the Windows console, the settings files and the field editor into one run, and is
// the only place that ends the process (the Windows counterpart of main.cc).
#include <windows.h>

#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "app/failing_places.h"
#include "app/fatal_report.h"
#include "app/help_and_version.h"
#include "app/program.h"
#include "platform/windows/command_line.h"
#include "platform/windows/console_events.h"
#include "platform/windows/console_terminal.h"
#include "platform/windows/file_system.h"
#include "settings/file_names.h"
#include "settings/file_system.h"
#include "support/fatal_error.h"
#include "support/program_end.h"
#include "support/termination.h"

namespace dezaridu {
namespace {

using windows::ConsoleTerminal;
using windows::HandBackPlace;

// Writes `text` on standard output with CR LF line ends, as Windows' own tools do. False
// when it could not be written whole.
bool WriteToStandardOutput(std::string_view text) {
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  while (!text.empty()) {
    const std::size_t lineEnd = text.find('\n');
    const std::string_view line = text.substr(0, lineEnd);
    for (std::string_view piece :
         {line,
          lineEnd == std::string_view::npos ? std::string_view() : std::string_view("\r\n")}) {
      while (!piece.empty()) {
        DWORD written = 0;
        if (!WriteFile(output, piece.data(), static_cast<DWORD>(piece.size()), &written, nullptr) ||
            written == 0) {
          return false;
        }
        piece.remove_prefix(written);
      }
    }
    text.remove_prefix(lineEnd == std::string_view::npos ? text.size() : lineEnd + 1);
  }
  return true;
}

// The start-up report, before any console was taken: the line ends as they are.
void WriteStartupReport(std::string_view text) {
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD written = 0;
  WriteFile(output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// The word of a command line that asks for help or the version, blanks around it aside.
std::string_view Word(std::string_view tail) {
  const auto first = tail.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = tail.find_last_not_of(" \t");
  return tail.substr(first, last - first + 1);
}

int Run(const std::string& tail) {
  ScreenBuffer screen;
  ConsoleTerminal terminal(screen);
  int status = 1;
  // A run cut short leaves the shell's prompt below the form.
  HandBackPlace place = HandBackPlace::BelowForm;
  try {
    try {
      // The tail is one text, as typed: the same transform as the words of a POSIX shell
      // joined by blanks.
      const char* const arguments[] = {tail.c_str()};
      const FileName name{CommandLineText(arguments), CommandLineAsTyped(arguments)};
      RunEditor(name, screen, terminal, terminal, RealFileSystem());
    } catch (const std::bad_alloc&) {
      FatalError(kOutOfMemory, kPlaceRun);
    }
  } catch (const ProgramEnded& end) {
    // A close that came during the save let the save finish; it still ends the run as a
    // failure.
    status = TerminationRequested() ? 1 : end.status;
    if (!TerminationRequested()) place = HandBackPlace::InPlace;
  } catch (const FatalErrorRaised& error) {
    if (!ReportFatalError(terminal, error)) place = HandBackPlace::InPlace;
    status = 1;
  } catch (const InputExhausted&) {
    status = 1;
  } catch (const TerminationRaised&) {
    status = 1;
  }
  // Shows the last screen, then hands the console back; a waiting close may then end the
  // process.
  terminal.Restore(place);
  return status;
}

}  // namespace
}  // namespace dezaridu

int main() {
  using namespace dezaridu;
  try {
    const std::string tail = windows::CommandTail(
        std::u16string_view(reinterpret_cast<const char16_t*>(GetCommandLineW())));
    if (const std::optional<std::string_view> text = HelpOrVersionText(Word(tail))) {
      return WriteToStandardOutput(*text) ? 0 : 1;
    }
    windows::InstallConsoleEventHandler();
    return Run(tail);
  } catch (const std::bad_alloc&) {
    // Nothing is on the screen yet (a console taken before memory ran out was handed back
    // on the way here): the start-up form of the report, without allocating.
    WriteStartupReport(StartupReportText(ErrorMessage(kOutOfMemory)));
    return 1;
  }
}
