// The console handed back without allocating. What to put back is kept in the terminal
// itself while the run goes on, so that the same steps serve the normal end and a crash: an
// unhandled exception (an access violation on any thread), abort() and std::terminate, and
// an invalid parameter found by the C run-time.
#pragma once

#include <atomic>

#include "console/hand_back_place.h"

namespace dezaridu::windows {

// What the program found of the console at start and puts back at the end.
struct FoundConsole {
  unsigned long inputMode = 0;
  unsigned long screenMode = 0;
  unsigned inputCodePage = 0;
  unsigned outputCodePage = 0;
  unsigned long cursorSize = 25;
  bool cursorVisible = true;
  unsigned short attributes = 0x07;
};

// Everything the hand-back needs. Filled before the console is changed; the parts that
// change during the run are atomic, since a crash may read them on another thread.
struct ConsoleHandBack {
  void* input = nullptr;   // the console's input, when standard input is it
  void* screen = nullptr;  // the console's screen buffer the form is on, if any
  FoundConsole found;
  // The form's top-left cell in the console's buffer: it moves when the buffer's size
  // changes.
  std::atomic<short> originRow{0};
  std::atomic<short> originColumn{0};
  // The fatal report is on the screen, and whether its text so far ends a line.
  std::atomic<bool> reportOnScreen{false};
  std::atomic<bool> reportEndsLine{true};

  // Puts back the text colours, places the cursor for the shell's prompt on a line of its
  // own (after the report when one is on the screen; else at `place`, InPlace meaning row
  // `row`, column `column` of the form), then puts back the cursor's shape and visibility,
  // the modes and the code pages. Allocates nothing; closes nothing.
  void Run(HandBackPlace place, int row = 1, int column = 1) const;
};

// The hand-back a crash runs; one at a time. Disarm only the armed one.
void ArmHandBack(const ConsoleHandBack* handBack);
void DisarmHandBack(const ConsoleHandBack* handBack);

// Installs, once, on the main thread, before the console is taken: the unhandled-exception
// filter, the SIGABRT handler, the terminate handler and the invalid-parameter handler. Each
// runs the armed hand-back (the prompt below the form) at most once for all of them, then
// lets the process end as it would have: an exception that the filter there was before
// does not resume ends the process with its code; abort() goes on to end it with status 3;
// std::terminate goes on to the handler there was before (its message, then abort()); an
// invalid parameter ends it with STATUS_INVALID_CRUNTIME_PARAMETER, as the run-time's own
// report does.
void InstallCrashHandlers();

}  // namespace dezaridu::windows
