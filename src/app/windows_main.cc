// Wires the Windows console, the settings files and the field editor into one run, and is
// the only place that ends the process (the Windows counterpart of main.cc).
#include <windows.h>

#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "app/help_and_version.h"
#include "app/session.h"
#include "platform/windows/command_line.h"
#include "platform/windows/console_events.h"
#include "platform/windows/console_terminal.h"
#include "platform/windows/file_system.h"
#include "platform/windows/hand_back.h"
#include "support/fatal_error.h"

namespace dezaridu {
namespace {

using windows::ConsoleTerminal;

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
  // The tail is one text, as typed: the same transform as the words of a POSIX shell
  // joined by blanks. After the hand-back, a close that is waiting may end the process.
  const char* const arguments[] = {tail.c_str()};
  return RunSession(arguments, screen, terminal, RealFileSystem());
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
    windows::InstallCrashHandlers();
    return Run(tail);
  } catch (const std::bad_alloc&) {
    // Nothing is on the screen yet (a console taken before memory ran out was handed back
    // on the way here): the start-up form of the report, without allocating.
    WriteStartupReport(StartupReportText(ErrorMessage(kOutOfMemory)));
    return 1;
  }
}
