// Only console calls and fixed storage below: the crash path may run on a broken heap, on
// whichever thread faulted.
#include "platform/windows/hand_back.h"

#include <windows.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <exception>

#include "console/screen_buffer.h"

namespace dezaridu::windows {
namespace {

std::atomic<const ConsoleHandBack*> armedHandBack{nullptr};
LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;

constexpr DWORD kInvalidParameterStatus = 0xC0000417;  // STATUS_INVALID_CRUNTIME_PARAMETER

void NewLine(HANDLE screen) {
  DWORD written = 0;
  WriteConsoleW(screen, L"\r\n", 2, &written, nullptr);
}

// Runs the armed hand-back once for every crash of the process, whichever comes first and on
// whichever thread; the prompt goes below the form.
void RunArmedHandBack() {
  if (const ConsoleHandBack* handBack = armedHandBack.exchange(nullptr)) {
    handBack->Run(HandBackPlace::BelowForm);
  }
}

// The filter there was (the run-time's, which hands a fault to a handler of signal() where
// one is set) goes first: the console is handed back only when the exception ends the
// process.
LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* exception) {
  const LONG next = previousFilter ? previousFilter(exception) : EXCEPTION_CONTINUE_SEARCH;
  if (next != EXCEPTION_CONTINUE_EXECUTION) RunArmedHandBack();
  return next;
}

// The run-time has put SIGABRT back to its default before calling this; when this returns,
// abort() ends the process with status 3.
void OnAbort(int) { RunArmedHandBack(); }

// An exception that nothing catches: the console first, so that the run-time's message
// comes below the form; that handler then calls abort().
std::terminate_handler previousTerminate = nullptr;
[[noreturn]] void OnTerminate() {
  RunArmedHandBack();
  if (previousTerminate != nullptr) previousTerminate();
  std::abort();
}

void __cdecl OnInvalidParameter(const wchar_t*, const wchar_t*, const wchar_t*, unsigned,
                                std::uintptr_t) {
  RunArmedHandBack();
  TerminateProcess(GetCurrentProcess(), kInvalidParameterStatus);
}

}  // namespace

void ConsoleHandBack::Run(HandBackPlace place, int row, int column) const {
  if (screen != nullptr) {
    SetConsoleTextAttribute(screen, found.attributes);
    // The shell's prompt starts on a line of its own.
    if (reportOnScreen.load()) {
      if (!reportEndsLine.load()) NewLine(screen);
    } else {
      if (place == HandBackPlace::BelowForm) {
        row = kScreenRows;
        column = 1;
      }
      SetConsoleCursorPosition(screen, COORD{static_cast<SHORT>(originColumn.load() + column - 1),
                                             static_cast<SHORT>(originRow.load() + row - 1)});
      if (place == HandBackPlace::BelowForm || column != 1) NewLine(screen);
    }
    const CONSOLE_CURSOR_INFO cursor{found.cursorSize, found.cursorVisible ? TRUE : FALSE};
    SetConsoleCursorInfo(screen, &cursor);
    SetConsoleMode(screen, found.screenMode);
  }
  if (input != nullptr) SetConsoleMode(input, found.inputMode);
  // Nothing here changes them (all of the console's text goes through its UTF-16 calls and
  // the program's own code page 437 table), but a code page switched while the program ran
  // is switched back all the same.
  if (found.inputCodePage != 0 && GetConsoleCP() != found.inputCodePage) {
    SetConsoleCP(found.inputCodePage);
  }
  if (found.outputCodePage != 0 && GetConsoleOutputCP() != found.outputCodePage) {
    SetConsoleOutputCP(found.outputCodePage);
  }
}

void ArmHandBack(const ConsoleHandBack* handBack) { armedHandBack.store(handBack); }

void DisarmHandBack(const ConsoleHandBack* handBack) {
  const ConsoleHandBack* expected = handBack;
  armedHandBack.compare_exchange_strong(expected, nullptr);
}

void InstallCrashHandlers() {
  // Room for the hand-back on the main thread when the fault is its stack running out.
  ULONG guarantee = 64 * 1024;
  SetThreadStackGuarantee(&guarantee);
  previousFilter = SetUnhandledExceptionFilter(OnUnhandledException);
  std::signal(SIGABRT, OnAbort);
  previousTerminate = std::set_terminate(OnTerminate);
  _set_invalid_parameter_handler(OnInvalidParameter);
  // With the system's msvcrt.dll the call above reaches only the checks the compiler's own
  // library adds; the DLL's functions report to the DLL's handler.
  using SetHandler = _invalid_parameter_handler(__cdecl*)(_invalid_parameter_handler);
  if (HMODULE runtime = GetModuleHandleW(L"msvcrt.dll")) {
    if (FARPROC found = GetProcAddress(runtime, "_set_invalid_parameter_handler")) {
      reinterpret_cast<SetHandler>(reinterpret_cast<void (*)()>(found))(OnInvalidParameter);
    }
  }
}

}  // namespace dezaridu::windows
