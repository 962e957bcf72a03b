// The console terminal with standard input and output redirected to pipes, as a run with
// keys from a file or a pipe sees it (the tests run without a console: the form goes
// nowhere). The console's own key events and cells are the console driver's to check.
#include "platform/windows/console_terminal.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "app/session.h"
#include "support/termination.h"

namespace dezaridu::windows {
namespace {

// A pipe put on a standard handle for the test's time.
class StandardPipe {
 public:
  explicit StandardPipe(DWORD which) : which_(which), saved_(GetStdHandle(which)) {
    EXPECT_TRUE(CreatePipe(&reader_, &writer_, nullptr, 1 << 16));
    SetStdHandle(which_, which_ == STD_INPUT_HANDLE ? reader_ : writer_);
  }
  ~StandardPipe() {
    SetStdHandle(which_, saved_);
    CloseWriter();
    CloseHandle(reader_);
  }
  StandardPipe(const StandardPipe&) = delete;
  StandardPipe& operator=(const StandardPipe&) = delete;

  void Write(const std::string& bytes) {
    DWORD written = 0;
    EXPECT_TRUE(
        WriteFile(writer_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
  }
  void CloseWriter() {
    if (writer_) CloseHandle(writer_);
    writer_ = nullptr;
  }
  // What was written so far (the writer closed first).
  std::string ReadAll() {
    CloseWriter();
    std::string bytes;
    char buffer[256];
    DWORD n = 0;
    while (ReadFile(reader_, buffer, sizeof buffer, &n, nullptr) && n > 0) bytes.append(buffer, n);
    return bytes;
  }

 private:
  DWORD which_;
  HANDLE saved_;
  HANDLE reader_ = nullptr;
  HANDLE writer_ = nullptr;
};

TEST(ConsoleTerminalTest, RedirectedBytesAreKeysUntilTheInputEnds) {
  StandardPipe input(STD_INPUT_HANDLE);
  // Each byte a key, NUL and the byte after it one key, Esc and Ctrl-C plain bytes: no
  // escape sequences are decoded from a file.
  input.Write(std::string("a\x1b[A\x03", 5) + std::string{'\0', '\x67'});
  input.CloseWriter();
  ScreenBuffer screen;
  ConsoleTerminal terminal(screen);
  EXPECT_FALSE(terminal.InputIsTerminal());
  std::vector<std::string> keys;
  EXPECT_THROW(for (;;) keys.push_back(terminal.PollKey()), InputExhausted);
  const std::vector<std::string> expected = {"a", "\x1b", "[",
                                             "A", "\x03", std::string{'\0', '\x67'}};
  EXPECT_EQ(keys, expected);
  terminal.Restore();
}

TEST(ConsoleTerminalTest, ReportGoesToRedirectedOutputAsItIs) {
  StandardPipe input(STD_INPUT_HANDLE);
  StandardPipe output(STD_OUTPUT_HANDLE);
  input.CloseWriter();
  ScreenBuffer screen;
  ConsoleTerminal terminal(screen);
  EXPECT_FALSE(terminal.OutputIsTerminal());
  terminal.WriteReport("\r\nDisk full in module DEZARIDU at address 0030:0042\r\n");
  // The key wait ends at once at the end of the input.
  terminal.WaitAnyKey();
  terminal.Restore();
  EXPECT_EQ(output.ReadAll(), "\r\nDisk full in module DEZARIDU at address 0030:0042\r\n");
}

}  // namespace
}  // namespace dezaridu::windows

// The run's contract, checked where the console terminal is.
static_assert(dezaridu::SessionTerminal<dezaridu::windows::ConsoleTerminal>);
