// The fatal report as the operator sees it, on whichever terminal the host gives: the
// report line below whatever the screen shows, then the key wait when the operator is at
// the terminal on both ends.
#pragma once

#include <new>

#include "support/fatal_error.h"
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

}  // namespace dezaridu
