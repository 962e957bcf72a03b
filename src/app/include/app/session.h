// One run from the taken terminal to its hand-back, on whichever terminal the host gives
// (the POSIX terminal or the Windows console): how each way the run ends sets the exit
// status and where the shell's prompt comes.
#pragma once

#include <concepts>
#include <new>
#include <span>
#include <string_view>

#include "app/failing_places.h"
#include "app/program.h"
#include "console/display.h"
#include "console/hand_back_place.h"
#include "console/key_source.h"
#include "console/screen_buffer.h"
#include "settings/file_names.h"
#include "settings/file_system.h"
#include "support/fatal_error.h"
#include "support/program_end.h"
#include "support/termination.h"

namespace dezaridu {

// What a run asks of the host's terminal (the POSIX terminal, the Windows console), on top
// of its keys (KeySource) and its screen (Display):
// - WriteReport: a piece of the fatal report, below the screen as it stands, on standard
//   output; the screen is not updated after it. Allocates nothing.
// - WaitAnyKey: the keys typed so far discarded, then one fresh key waited for; the end of
//   the input ends the wait, a request to end the run throws TerminationRaised.
// - InputIsTerminal, OutputIsTerminal: whether standard input and standard output were the
//   terminal at start.
// - Restore: the last screen shown, then the terminal handed back as it was found, the
//   prompt's place as given; once, whatever happened before.
template <typename T>
concept SessionTerminal = std::derived_from<T, KeySource> && std::derived_from<T, Display> &&
    requires(T& terminal, std::string_view text, HandBackPlace place) {
  terminal.WriteReport(text);
  terminal.WaitAnyKey();
  { terminal.InputIsTerminal() } -> std::convertible_to<bool>;
  { terminal.OutputIsTerminal() } -> std::convertible_to<bool>;
  terminal.Restore(place);
};

// Writes the report of `error` through `terminal` and waits for a key when both standard
// input and standard output are the terminal. Allocates nothing. True when a termination
// request ended the wait.
template <SessionTerminal Terminal>
bool ReportFatalError(Terminal& terminal, const FatalErrorRaised& error) {
  terminal.WriteReport(FatalReportText(error.number, error.place));
  if (!terminal.InputIsTerminal() || !terminal.OutputIsTerminal()) return false;
  terminal.WriteReport("\r\n");
  terminal.WriteReport(kHitAnyKey);
  bool terminated = false;
  try {
    terminal.WaitAnyKey();
  } catch (const TerminationRaised&) {
    // A request to end the run during the wait ends it at once, as it would anyway.
    terminated = true;
  } catch (const std::bad_alloc&) {
    // No memory for the wait: the run ends without it.
  }
  terminal.WriteReport("\r\n");
  return terminated;
}

// Runs the editor on the file the command line's `arguments` name, with `terminal` as its
// keys and display, then hands the terminal back (Restore) and gives the exit status: the
// program's own after the usage text or a save, 1 after a fatal error, input running out
// or a request to end the run.
template <SessionTerminal Terminal>
int RunSession(std::span<const char* const> arguments, ScreenBuffer& screen, Terminal& terminal,
               FileSystem& files) {
  int status = 1;
  // A run cut short leaves the shell's prompt below the form.
  HandBackPlace place = HandBackPlace::BelowForm;
  try {
    try {
      const FileName name{CommandLineText(arguments), CommandLineAsTyped(arguments)};
      RunEditor(name, screen, terminal, terminal, files);
    } catch (const std::bad_alloc&) {
      FatalError(kOutOfMemory, kPlaceRun);
    }
  } catch (const ProgramEnded& end) {
    // A request to end the run (SIGTERM, SIGHUP, a closed console) that came during the
    // save let the save finish; it still ends the run as a failure.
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
  // Shows the last screen, then hands the terminal back as it was found.
  terminal.Restore(place);
  return status;
}

}  // namespace dezaridu
