// The prepared hand-back on a pseudo-terminal: what it writes for each place, the modes it
// puts back, and a terminal that stopped reading.
#include "platform/posix/hand_back.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace dezaridu {
namespace {

class Pty {
 public:
  Pty() {
    if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) std::abort();
    termios raw{};
    tcgetattr(slave_, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave_, TCSANOW, &raw);
  }
  ~Pty() {
    close(master_);
    close(slave_);
  }
  int slave() const { return slave_; }
  // Everything the slave side wrote so far.
  std::string Output() const {
    std::string bytes;
    char buffer[4096];
    pollfd readable{master_, POLLIN, 0};
    while (poll(&readable, 1, 50) == 1) {
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
};

TEST(HandBackPlan, WritesTheBytesForThePlaceThenPutsTheModesBack) {
  struct {
    const char* what;
    HandBackPlace place;
    bool lineEndNeeded;
    std::string expected;
  } kCases[] = {
      {"in place, cursor in column 1", HandBackPlace::InPlace, false, "<back>"},
      {"in place, cursor inside a line", HandBackPlace::InPlace, true, "<back>\r\n"},
      {"below the form", HandBackPlace::BelowForm, true, "<back><below>"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Pty pty;
    termios found{};
    tcgetattr(pty.slave(), &found);
    termios cooked = found;
    cooked.c_lflag |= ICANON | ECHO;
    HandBackPlan plan;
    plan.SetScreen(pty.slave(), false);
    plan.SetModes(pty.slave(), found);
    plan.SetBelowForm("<below>");
    ASSERT_TRUE(plan.SetBytes("<old>"));
    ASSERT_TRUE(plan.SetBytes("<back>"));
    // Too long: the bytes prepared before stay.
    EXPECT_FALSE(plan.SetBytes(std::string(HandBackPlan::kCapacity + 1, 'x')));
    plan.SetLineEndNeeded(c.lineEndNeeded);
    tcsetattr(pty.slave(), TCSANOW, &cooked);

    plan.Run(c.place);
    EXPECT_TRUE(plan.Done());
    plan.Run(c.place);  // once only
    EXPECT_EQ(pty.Output(), c.expected);
    termios after{};
    tcgetattr(pty.slave(), &after);
    EXPECT_EQ(after.c_lflag, found.c_lflag);
  }
}

// A terminal that takes nothing more (nobody reads the other side) is given up after a
// short while instead of blocking, and the shared file description is left blocking as
// it was found.
TEST(WriteToTerminal, GivesUpOnATerminalThatStoppedReading) {
  Pty pty;
  const std::string frame(64 * 1024, 'x');
  WriteResult result = WriteResult::Written;
  for (int i = 0; i < 64 && result == WriteResult::Written; ++i) {
    result = WriteToTerminal(pty.slave(), false, frame, nullptr);
  }
  EXPECT_EQ(result, WriteResult::GivenUp);
  EXPECT_EQ(fcntl(pty.slave(), F_GETFL) & O_NONBLOCK, 0);
}

}  // namespace
}  // namespace dezaridu
