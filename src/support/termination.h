// Signals and the other ways a run ends early. Handlers only write one byte to a
// self-pipe (and save errno); the key wait watches the pipe and acts on it.
#pragma once

namespace dezaridu {

// Puts /dev/null on each of descriptors 0, 1 and 2 that is closed, so that nothing the
// program opens later lands there (a self-pipe on 0 would be read as keys). Call first.
void RepairStandardDescriptors();

// SIGINT, SIGQUIT and SIGTSTP are ignored (Ctrl-C reaches the editor as a key);
// SIGTERM and SIGHUP ask the run to end and interrupt blocking calls; SIGWINCH asks for a
// full redraw; SIGPIPE is ignored so that a closed terminal shows up as a failed write.
// Every other signal that would end the process by its default action first runs the
// armed hand-back (support/hand_back.h), then ends the process by itself; one found
// ignored or handled (by a sanitizer) is left so. Call once at start.
void InstallSignalHandlers();

// The read end of the self-pipe: readable once a signal has arrived. -1 before install.
int SignalWakeFd();

// Empties the self-pipe and records what arrived in the flags below.
void DrainSignalWakeFd();

// True once SIGTERM or SIGHUP has arrived (stays true).
bool TerminationRequested();

// Records a termination request as SIGTERM would (for tests of the calls it interrupts).
void RequestTermination();

// True once after each SIGWINCH (reading clears it).
bool TakeResizeRequest();

// Thrown by a key wait when SIGTERM or SIGHUP arrived: the run ends at once, without
// saving, with status 1.
struct TerminationRaised {};

// Thrown by the key source when redirected standard input has run out before editing
// ended: nothing is saved, status 1.
struct InputExhausted {};

}  // namespace dezaridu
