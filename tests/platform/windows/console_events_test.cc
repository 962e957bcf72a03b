// The console's close, logoff and shutdown events and Ctrl-Break, sent to the handler as
// Windows would, from a thread of their own. A binary of its own: a close ends the run for
// good (the request stays noted).
#include "platform/windows/console_events.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <thread>

#include "platform/windows/console_terminal.h"
#include "support/termination.h"

namespace dezaridu::windows {
namespace {

class ConsoleEventsTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // No bound: the handler returns only once the console was handed back.
    InstallConsoleEventHandler(INFINITE);
  }
};

TEST_F(ConsoleEventsTest, BreakAndCtrlCEndNothing) {
  for (DWORD event : {CTRL_BREAK_EVENT, CTRL_C_EVENT}) {
    EXPECT_TRUE(HandleConsoleEvent(event));
  }
  EXPECT_FALSE(TerminationRequested());
  EXPECT_NE(WaitForSingleObject(TerminationEvent(), 0), WAIT_OBJECT_0);
}

// The key wait blocks in a read of a pipe that never brings a byte; the close must end it,
// and the handler must hold the process until the hand-back is done.
TEST_F(ConsoleEventsTest, CloseEndsABlockedKeyWaitAndWaitsForTheHandBack) {
  HANDLE reader = nullptr;
  HANDLE writer = nullptr;
  ASSERT_TRUE(CreatePipe(&reader, &writer, nullptr, 0));
  const HANDLE savedInput = GetStdHandle(STD_INPUT_HANDLE);
  SetStdHandle(STD_INPUT_HANDLE, reader);
  {
    ScreenBuffer screen;
    ConsoleTerminal terminal(screen);
    std::atomic<bool> handedBack{false};
    std::atomic<bool> handledAfterHandBack{false};
    std::thread closer([&] {
      const bool handled = HandleConsoleEvent(CTRL_CLOSE_EVENT);
      handledAfterHandBack = handled && handedBack.load();
    });
    EXPECT_THROW(terminal.PollKey(), TerminationRaised);
    EXPECT_TRUE(TerminationRequested());
    handedBack = true;
    terminal.Restore();
    closer.join();
    EXPECT_TRUE(handledAfterHandBack);
  }
  SetStdHandle(STD_INPUT_HANDLE, savedInput);
  CloseHandle(writer);
  CloseHandle(reader);
}

}  // namespace
}  // namespace dezaridu::windows
