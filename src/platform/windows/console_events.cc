// The console's close, logoff and shutdown events, and Ctrl-Break.
#include "platform/windows/console_events.h"

#include <windows.h>

#include <atomic>

#include "support/termination.h"

namespace dezaridu::windows {
namespace {

HANDLE terminationEvent = nullptr;
HANDLE handBackDone = nullptr;
HANDLE mainThread = nullptr;
DWORD handBackWaitMilliseconds = kHandBackWaitMilliseconds;
std::atomic<bool> readingInput{false};

// How often a close looks again for a read to cancel: the read may begin just after a
// cancel found none.
constexpr DWORD kCancelStepMilliseconds = 20;

BOOL WINAPI OnConsoleEvent(DWORD event) {
  const bool handled = HandleConsoleEvent(event);
  // Once this returns from a close, logoff or shutdown, Windows ends the process with a
  // status of its own, racing the main thread's end with 1. With the console handed back
  // (any save finished, the files closed) nothing is left to do: the run ends here, as a
  // failure, whichever thread gets there first.
  const bool ending =
      event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
  if (ending && WaitForSingleObject(handBackDone, 0) == WAIT_OBJECT_0) {
    TerminateProcess(GetCurrentProcess(), 1);
  }
  return handled ? TRUE : FALSE;
}

}  // namespace

bool HandleConsoleEvent(unsigned long event) {
  switch (event) {
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      NoteTerminationRequest();
      SetEvent(terminationEvent);
      // The console's own input is waited for together with the event; a read of
      // redirected input blocks in ReadFile until it is cancelled.
      for (DWORD waited = 0;;) {
        if (mainThread && readingInput.load()) CancelSynchronousIo(mainThread);
        if (WaitForSingleObject(handBackDone, kCancelStepMilliseconds) == WAIT_OBJECT_0) break;
        waited += kCancelStepMilliseconds;
        if (handBackWaitMilliseconds != INFINITE && waited >= handBackWaitMilliseconds) break;
      }
      return true;
    default:
      // Ctrl-C reaches the key wait as the character 3 (processed input is off); Ctrl-Break,
      // and a Ctrl-C sent to the process group by another program, end nothing, as the
      // break checking that the editor switches off for its run.
      return true;
  }
}

void InstallConsoleEventHandler(unsigned long handBackWait) {
  handBackWaitMilliseconds = handBackWait;
  terminationEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  handBackDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE process = GetCurrentProcess();
  if (!DuplicateHandle(process, GetCurrentThread(), process, &mainThread, 0, FALSE,
                       DUPLICATE_SAME_ACCESS)) {
    mainThread = nullptr;
  }
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

void NoteInputReadStarts() { readingInput.store(true); }
void NoteInputReadEnds() { readingInput.store(false); }

void* TerminationEvent() { return terminationEvent; }

void NoteHandBackDone() {
  if (handBackDone) SetEvent(handBackDone);
}

}  // namespace dezaridu::windows
