// The console's close, logoff and shutdown events, and Ctrl-Break.
#include "platform/windows/console_events.h"

#include <windows.h>

#include "support/termination.h"

namespace dezaridu::windows {
namespace {

HANDLE terminationEvent = nullptr;
HANDLE handBackDone = nullptr;
HANDLE mainThread = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      NoteTerminationRequest();
      SetEvent(terminationEvent);
      // A read of redirected input blocks in ReadFile; the console's own input is waited
      // for together with the event.
      if (mainThread) CancelSynchronousIo(mainThread);
      WaitForSingleObject(handBackDone, kHandBackWaitMilliseconds);
      return TRUE;
    default:
      // Ctrl-C reaches the key wait as the character 3 (processed input is off); Ctrl-Break,
      // and a Ctrl-C sent to the process group by another program, end nothing, as the
      // break checking that the editor switches off for its run.
      return TRUE;
  }
}

}  // namespace

void InstallConsoleEventHandler() {
  terminationEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  handBackDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE process = GetCurrentProcess();
  if (!DuplicateHandle(process, GetCurrentThread(), process, &mainThread, 0, FALSE,
                       DUPLICATE_SAME_ACCESS)) {
    mainThread = nullptr;
  }
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

void* TerminationEvent() { return terminationEvent; }

void NoteHandBackDone() {
  if (handBackDone) SetEvent(handBackDone);
}

}  // namespace dezaridu::windows
