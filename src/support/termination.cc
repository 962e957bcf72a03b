// The flags a signal handler sets, and what the run reads of them.
#include "support/termination.h"

#include <csignal>

namespace dezaridu {
namespace {

volatile std::sig_atomic_t terminationSignal = 0;
volatile std::sig_atomic_t resizeSignal = 0;
bool terminationSeen = false;
bool resizeSeen = false;

void Collect() {
  if (terminationSignal) terminationSeen = true;
  if (resizeSignal) {
    resizeSignal = 0;
    resizeSeen = true;
  }
}

}  // namespace

void NoteTerminationRequest() { terminationSignal = 1; }

void NoteResizeRequest() { resizeSignal = 1; }

bool TerminationRequested() {
  Collect();
  return terminationSeen;
}

bool TakeResizeRequest() {
  Collect();
  const bool seen = resizeSeen;
  resizeSeen = false;
  return seen;
}

void RequestTermination() { terminationSignal = 1; }

}  // namespace dezaridu
