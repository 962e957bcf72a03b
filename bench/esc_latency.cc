// Measures how long Esc takes to end editing: from the key reaching the terminal to the
// "Updating " message, which the program shows the moment editing has ended, just before
// the save. Once with the timed Esc (a terminal without the kitty keyboard protocol) and
// once with a terminal that answers the protocol's question, where Esc is `CSI 27 u`.
//   dezaridu_bench_esc [--runs N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "e2e/form_screen.h"
#include "e2e/pty_session.h"
#include "e2e/virtual_terminal.h"
#include "scratch_dir.h"

namespace dezaridu::bench {
namespace {

using e2e::Clock;
using e2e::PtySession;

bool OutputHas(PtySession& session, const std::string& bytes) {
  return session.WaitFor([&](const e2e::VirtualTerminal&) {
    return session.Output().find(bytes) != std::string::npos;
  });
}

// One run: milliseconds from Esc to the message, or a negative number on failure.
double MeasureOnce(bool keyboardProtocol) {
  ScratchDir dir;
  e2e::SessionOptions options;
  options.argv = {DEZARIDU_BINARY, "mg.cfg"};
  options.workingDirectory = dir.Path();
  PtySession session(options);
  if (!session.WaitFor(e2e::EditingBegun) || !OutputHas(session, "\x1b[?u\x1b[c")) return -1;
  if (keyboardProtocol) {
    session.SendKeys("\x1b[?0u\x1b[?62;22c");
    if (!OutputHas(session, "\x1b[>1u")) return -1;
  } else {
    session.SendKeys("\x1b[?62;22c");
  }
  if (!session.WaitUntilBlocked()) return -1;
  const std::size_t before = session.Output().size();
  const Clock::time_point pressed = Clock::now();
  session.SendKeys(keyboardProtocol ? "\x1b[27u" : "\x1b");
  if (!session.WaitForExit()) return -1;
  const std::size_t message = session.Output().find("Updating ", before);
  if (message == std::string::npos) return -1;
  for (const e2e::OutputChunk& chunk : session.OutputChunks()) {
    if (chunk.end > message) {
      return std::chrono::duration<double, std::milli>(chunk.time - pressed).count();
    }
  }
  return -1;
}

void Report(const char* name, std::vector<double> times) {
  std::sort(times.begin(), times.end());
  std::printf("%-36s runs %3zu  min %6.2f ms  median %6.2f ms  max %6.2f ms\n", name, times.size(),
              times.front(), times[times.size() / 2], times.back());
}

}  // namespace
}  // namespace dezaridu::bench

int main(int argc, char** argv) {
  using namespace dezaridu::bench;
  int runs = 20;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[++i]));
  }
  for (bool protocol : {false, true}) {
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
      const double ms = MeasureOnce(protocol);
      if (ms < 0) {
        std::fprintf(stderr, "run %d failed\n", run);
        return 1;
      }
      times.push_back(ms);
    }
    Report(protocol ? "Esc with the kitty keyboard protocol" : "Esc timed (50 ms of silence)",
           times);
  }
  return 0;
}
