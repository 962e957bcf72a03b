// The key loop against a real terminal's timing: a sequence is never cut into Esc and
// letters because the program was held up between reading and decoding.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "e2e/form_screen.h"
#include "e2e/pty_session.h"
#include "e2e/scratch_dir.h"

namespace dezaridu::e2e {
namespace {

using namespace std::chrono_literals;

// 255 letters and a Down arrow fill the 256-byte read exactly up to the arrow's ESC; the
// rest of the arrow waits in the terminal. The program is then stopped (a busy machine, a
// blocked SSH link) for far longer than the Esc wait: the ESC must still join its `[B`.
TEST(KeysTest, ArrowReadInTwoPiecesAfterAHoldUpIsNotEsc) {
  ScratchDir dir;
  PtySession session(EditorOptions(dir));
  ASSERT_TRUE(session.WaitFor(EditingBegun)) << session.Dump();
  ASSERT_TRUE(session.WaitUntilBlocked()) << session.Dump();

  session.SendKeys(std::string(255, 'x') + keys::kDown);
  // Stop it as soon as it has taken the first piece, before it decodes the ESC.
  const auto deadline = Clock::now() + kDefaultTimeout;
  std::vector<std::size_t> seen;
  while (session.QueuedInput() > 2 && Clock::now() < deadline) {
    if (seen.empty() || seen.back() != session.QueuedInput()) seen.push_back(session.QueuedInput());
  }
  for (auto v : seen) fprintf(stderr, "q %zu\n", v);
  session.SendSignal(SIGSTOP);
  std::this_thread::sleep_for(200ms);  // the hold-up itself, not a wait for the program
  session.SendSignal(SIGCONT);

  EXPECT_TRUE(session.WaitFor(CursorAt(kFields[1].row, kFields[1].column))) << session.Dump();
  EXPECT_TRUE(session.Running()) << "editing ended: the arrow was taken for Esc\n"
                                 << session.Dump();
}

}  // namespace
}  // namespace dezaridu::e2e
