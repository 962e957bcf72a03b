// Time from the start of the editor to its first screen in a pseudo-terminal: the form
// complete and the cursor in field 1, timed at the output that completed it. Prints the
// median, the fastest and the slowest of N runs (first argument, 20 by default) of the
// editor built beside it, or of the command after N (a cross build under qemu-user:
// scripts/bench-cross), and the bytes of that first screen, for the terminal that
// DEZARIDU_BENCH_TERM names (TERM, xterm-256color in a UTF-8 locale by default; syncterm gets
// code page 437). Its counterpart at a Windows console under wine is windows_first_screen.cc.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/key_scripts.h"
#include "e2e/pty_session.h"
#include "e2e/virtual_terminal.h"
#include "scratch_dir.h"

int main(int argc, char** argv) {
  using namespace dezaridu::e2e;
  using dezaridu::ScratchDir;
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  std::vector<std::string> command = {DEZARIDU_BINARY};
  if (argc > 2) command.assign(argv + 2, argv + argc);
  command.push_back("mg.cfg");
  const char* chosenTerm = std::getenv("DEZARIDU_BENCH_TERM");
  const std::string term = chosenTerm ? chosenTerm : "xterm-256color";
  std::size_t bytes = 0;
  const KeyScript& sample = kKeyScripts.front();
  std::vector<double> milliseconds;
  for (int run = 0; run < runs; ++run) {
    ScratchDir dir;
    dir.Write("MG.CFG", *sample.configBefore);
    dir.Write("MG.TXT", *sample.commentsBefore);
    SessionOptions options;
    options.argv = command;
    options.workingDirectory = dir.Path();
    options.term = term;
    if (term == "syncterm") options.encoding = TerminalEncoding::Cp437;
    PtySession session(options);
    const bool shown = session.WaitFor([](const VirtualTerminal& t) {
      const CursorInfo cursor = t.Cursor();
      return t.RowText(24) == std::string(24, ' ') + "   Press ESC to end editing" &&
             cursor.visible && cursor.row == 3 && cursor.column == 35;
    });
    if (!shown) {
      std::fprintf(stderr, "the form did not show\n%s\n", session.Dump().c_str());
      return 1;
    }
    milliseconds.push_back(std::chrono::duration<double, std::milli>(
                               session.OutputChunks().back().time - session.StartTime())
                               .count());
    bytes = session.OutputChunks().back().end;
  }
  std::sort(milliseconds.begin(), milliseconds.end());
  std::printf(
      "first screen in a pty, TERM=%s: median %.1f ms, fastest %.1f ms, slowest %.1f ms (%d "
      "runs), %zu bytes\n",
      term.c_str(), milliseconds[milliseconds.size() / 2], milliseconds.front(),
      milliseconds.back(), runs, bytes);
}
