// Signals, with a self-pipe. Handlers only note what arrived (support/termination.h),
// write one byte to the pipe and save errno; the key wait watches the pipe.
#pragma once

namespace dezaridu {

// Puts /dev/null on each of descriptors 0, 1 and 2 that is closed, so that nothing the
// program opens later lands there (a self-pipe on 0 would be read as keys). Call first.
void RepairStandardDescriptors();

// SIGINT, SIGQUIT and SIGTSTP are ignored (Ctrl-C reaches the editor as a key);
// SIGTERM and SIGHUP ask the run to end and interrupt blocking calls; SIGWINCH asks for a
// full redraw; SIGPIPE is ignored so that a closed terminal shows up as a failed write.
// Every other signal that would end the process by its default action first runs the
// armed hand-back (hand_back.h), then ends the process by itself; one found ignored or
// handled (by a sanitizer) is left so. Call once at start.
void InstallSignalHandlers();

// The read end of the self-pipe: readable once a signal has arrived. -1 before install.
int SignalWakeFd();

// Empties the self-pipe; what arrived is then seen through support/termination.h.
void DrainSignalWakeFd();

}  // namespace dezaridu
