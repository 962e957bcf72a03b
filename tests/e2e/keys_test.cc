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
#include "e2e/virtual_terminal.h"
#include "scratch_dir.h"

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

// The program puts the keypad in application mode: its digits arrive as `ESC O p`-`y` and
// must still be digits for the number fields, while its full stop is refused there.
TEST(KeysTest, KeypadDigitsReachANumberField) {
  ScratchDir dir;
  PtySession session(EditorOptions(dir));
  ASSERT_TRUE(session.WaitFor(EditingBegun)) << session.Dump();
  ASSERT_TRUE(session.WaitUntilBlocked()) << session.Dump();
  EXPECT_NE(session.Output().find("\x1b[?1h\x1b="), std::string::npos);
  session.SendKeys(Repeat(keys::kDown, 4) + "\x1bOq\x1bOp\x1bOn\x1bOp" + keys::kCtrlF10);
  const auto status = session.WaitForExit();
  ASSERT_TRUE(status) << session.Dump();
  EXPECT_EQ(dir.Read("MG.CFG"), Lines({"", "", "", "", "100", "", "NOBANKRUPT"}));
  EXPECT_EQ(session.Screen().Bells(), 1);
}

// Waits until the program has written `bytes`.
bool WaitForOutput(PtySession& session, const std::string& bytes) {
  return session.WaitFor(
      [&](const VirtualTerminal&) { return session.Output().find(bytes) != std::string::npos; });
}

constexpr char kQuestion[] = "\x1b[?u\x1b[c";
constexpr char kPush[] = "\x1b[>1u";
constexpr char kPop[] = "\x1b[<u";

// A terminal with the kitty keyboard protocol answers both questions; the program pushes
// the protocol's first flag, Esc then comes as `CSI 27 u` and ends editing without a wait,
// and the flag is popped on the way out.
TEST(KeysTest, KeyboardProtocolAnswerMakesEscUnambiguous) {
  ScratchDir dir;
  PtySession session(EditorOptions(dir));
  ASSERT_TRUE(session.WaitFor(EditingBegun)) << session.Dump();
  ASSERT_TRUE(WaitForOutput(session, kQuestion)) << session.Dump();
  session.SendKeys("\x1b[?0u\x1b[?62;22c");
  ASSERT_TRUE(WaitForOutput(session, kPush)) << session.Dump();
  session.SendKeys(std::string("ab") + "\x1b[27u");
  const auto status = session.WaitForExit();
  ASSERT_TRUE(status) << session.Dump();
  EXPECT_EQ(status->Describe(), "exit 0");
  // The Esc end: every value saved at its field's width; the answers typed nothing.
  EXPECT_EQ(dir.Read("MG.CFG").value_or("").substr(0, 42), Padded("ab", 40) + "\r\n");
  const std::string& output = session.Output();
  EXPECT_GT(output.rfind(kPop), output.rfind(kPush));
  EXPECT_GT(output.find(kQuestion), output.find("Press ESC")) << "asked before the form was up";
}

// tmux, GNU screen and most terminals answer only the second question: no push, and the
// answers are no keys either.
TEST(KeysTest, DeviceAttributesAloneLeaveTheTimedEsc) {
  ScratchDir dir;
  PtySession session(EditorOptions(dir));
  ASSERT_TRUE(session.WaitFor(EditingBegun)) << session.Dump();
  ASSERT_TRUE(WaitForOutput(session, kQuestion)) << session.Dump();
  session.SendKeys(std::string("\x1b[?1;2c") + "ab" + keys::kCtrlF10);
  const auto status = session.WaitForExit();
  ASSERT_TRUE(status) << session.Dump();
  EXPECT_EQ(dir.Read("MG.CFG").value_or("").substr(0, 4), "ab\r\n");
  EXPECT_EQ(session.Output().find(kPush), std::string::npos);
  EXPECT_EQ(session.Screen().Bells(), 0);
}

}  // namespace
}  // namespace dezaridu::e2e
