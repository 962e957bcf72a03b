// The ways a run ends early, as the rest of the program sees them. The host's signal
// handling (platform) only notes what arrived; the flags here say it to everyone else.
#pragma once

namespace dezaridu {

// Notes a request to end the run (SIGTERM, SIGHUP). Async-signal-safe.
void NoteTerminationRequest();

// Notes a change of the terminal's size (SIGWINCH). Async-signal-safe.
void NoteResizeRequest();

// True once a termination request has arrived (stays true).
bool TerminationRequested();

// Records a termination request as SIGTERM would (for tests of the calls it interrupts).
void RequestTermination();

// True once after each resize request (reading clears it).
bool TakeResizeRequest();

// Thrown by a key wait when SIGTERM or SIGHUP arrived: the run ends at once, without
// saving, with status 1.
struct TerminationRaised {};

// Thrown by the key source when redirected standard input has run out before editing
// ended: nothing is saved, status 1.
struct InputExhausted {};

}  // namespace dezaridu
