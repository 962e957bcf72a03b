// One run from the taken terminal to its hand-back, on whichever terminal the host gives
// (the POSIX terminal or the Windows console): how each way the run ends sets the exit
// status and where the shell's prompt comes.
#pragma once

#include <new>
#include <span>

#include "app/failing_places.h"
#include "app/program.h"
#include "console/hand_back_place.h"
#include "console/screen_buffer.h"
#include "settings/file_names.h"
#include "settings/file_system.h"
#include "support/fatal_error.h"
#include "support/program_end.h"
#include "support/termination.h"

namespace dezaridu {

// Writes the report of `error` through `terminal` (WriteReport, WaitAnyKey,
// InputIsTerminal, OutputIsTerminal) and waits for a key when both standard input and
// standard output are the terminal. Allocates nothing. True when a termination request
// ended the wait.
template <typename Terminal>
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
template <typename Terminal>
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
