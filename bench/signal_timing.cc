// How long SIGTERM takes to end a run, in each state where the editor blocks: waiting for
// a key, blocked writing to a terminal that stopped reading, and in the fatal report's key
// wait. Prints the median and the slowest of N runs per state, in milliseconds:
//   dezaridu_signal_timing [--runs N]
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "e2e/form_screen.h"
#include "e2e/pty_session.h"
#include "scratch_dir.h"

namespace dezaridu::bench {
namespace {

using e2e::Clock;
using e2e::PtySession;
using e2e::VirtualTerminal;

bool PromptShown(const VirtualTerminal& t) {
  return t.FindRow("Hit any key to return to system") != 0;
}

// Brings a fresh session into the state; false when it could not.
using Setup = std::function<bool(PtySession&)>;

struct State {
  const char* name;
  const char* argument;
  Setup setup;
};

// Milliseconds from the signal to the end of the process, watched without reading its
// output (a stalled terminal must stay stalled); -1 when it did not end within 10 s.
double TimeToEnd(PtySession& session) {
  const Clock::time_point sent = Clock::now();
  session.SendSignal(SIGTERM);
  while (session.Running()) {
    if (Clock::now() - sent > std::chrono::seconds(10)) return -1;
  }
  return std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
}

}  // namespace
}  // namespace dezaridu::bench

int main(int argc, char** argv) {
  using namespace dezaridu;
  using namespace dezaridu::bench;
  int runs = 20;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::atoi(argv[i + 1]);
  }
  const State states[] = {
      {"waiting for a key", "mg.cfg",
       [](PtySession& s) { return s.WaitFor(e2e::EditingBegun) && s.WaitUntilBlocked(); }},
      {"blocked writing to a stalled terminal", "mg.cfg",
       [](PtySession& s) {
         if (!s.WaitFor(e2e::EditingBegun)) return false;
         s.StopReading();
         for (int i = 0; i < 2000; ++i) {
           s.Resize(i % 2 == 0 ? 26 : 25, 80);
           if (s.WaitUntilBlockedWriting(std::chrono::milliseconds(20))) return true;
         }
         return false;
       }},
      {"in the fatal report's key wait", "a*b",
       [](PtySession& s) { return s.WaitFor(PromptShown) && s.WaitUntilBlocked(); }},
  };
  std::printf("SIGTERM to the end of the process, %d runs per state (ms)\n", runs);
  for (const State& state : states) {
    std::vector<double> times;
    int lost = 0;
    for (int run = 0; run < runs; ++run) {
      ScratchDir dir;
      e2e::SessionOptions options;
      options.argv = {DEZARIDU_BINARY, state.argument};
      options.workingDirectory = dir.Path();
      PtySession session(options);
      if (!state.setup(session)) {
        ++lost;
        continue;
      }
      const double ms = TimeToEnd(session);
      if (ms < 0) {
        ++lost;
      } else {
        times.push_back(ms);
      }
    }
    std::sort(times.begin(), times.end());
    if (times.empty()) {
      std::printf("  %-40s no run ended (%d lost)\n", state.name, lost);
      continue;
    }
    std::printf("  %-40s median %7.2f  slowest %7.2f  (%zu runs, %d lost)\n", state.name,
                times[times.size() / 2], times.back(), times.size(), lost);
  }
  return 0;
}
