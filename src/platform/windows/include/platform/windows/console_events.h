// The console's own events that end a run: its window closed, the user logging off, the
// system shutting down. Windows calls the handler on a thread of its own and ends the process
// once the handler returns, so the handler only notes the request, wakes the main thread and
// waits, for a bounded time, until the main thread has handed the console back.
#pragma once

namespace dezaridu::windows {

// How long the handler holds the process for the hand-back. Windows ends a process that
// holds a close event for more than five seconds.
constexpr unsigned long kHandBackWaitMilliseconds = 3000;

// Installs the handler: close, logoff and shutdown note a termination request
// (support/termination.h), set the wake event, cancel the main thread's read of redirected
// input while it is in one, and wait for NoteHandBackDone, at most `handBackWait` milliseconds;
// Ctrl-C and Ctrl-Break that reach it as signals are swallowed and end nothing. Call once at start,
// on the main thread.
void InstallConsoleEventHandler(unsigned long handBackWait = kHandBackWaitMilliseconds);

// What the installed handler does with one console event (CTRL_CLOSE_EVENT and the like),
// on the thread it is called on; true: handled. Windows calls it; so do the tests.
bool HandleConsoleEvent(unsigned long event);

// The manual-reset event that is set once a termination request has arrived, for the key
// wait to wait on beside the input (a HANDLE). Null before the handler is installed.
void* TerminationEvent();

// Marks the main thread's read of redirected input, which blocks in ReadFile: a close
// cancels that read (and no other, so that a save's writes are never cut short).
void NoteInputReadStarts();
void NoteInputReadEnds();

// Tells a waiting handler that the console has been handed back: the process may end.
void NoteHandBackDone();

}  // namespace dezaridu::windows
