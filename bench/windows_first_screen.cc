// Time from the start of dezaridu.exe to its first screen at a console: the form complete
// and the cursor in field 1, as the console driver first sees it (it looks every
// millisecond). Prints the median, the fastest and the slowest of N runs (first argument,
// 20 by default). Runs under wine in a pseudo-terminal (tests/windows/run-in-pty.sh); its
// counterpart in a terminal is first_screen.cc.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "e2e/key_scripts.h"
#include "scratch_dir.h"
#include "windows/console_driver.h"

int main(int argc, char** argv) {
  using namespace dezaridu::windows::driver;
  using dezaridu::ScratchDir;
  using Clock = std::chrono::steady_clock;
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  const dezaridu::e2e::KeyScript& sample = dezaridu::e2e::kKeyScripts.front();
  std::vector<double> milliseconds;
  for (int run = 0; run < runs; ++run) {
    ScratchDir dir;
    dir.Write("MG.CFG", *sample.configBefore);
    dir.Write("MG.TXT", *sample.commentsBefore);
    const auto start = Clock::now();
    ConsoleProgram program(BuildPath(DEZARIDU_PROGRAM), L"mg.cfg", dir.Path());
    const bool shown = program.WaitFor(
        [](const Screen& s) {
          return s.RowText(24) == std::wstring(24, L' ') + L"   Press ESC to end editing" &&
                 s.cursor.visible && s.cursor.row == 3 && s.cursor.column == 35;
        },
        kDefaultTimeout, std::chrono::milliseconds(1));
    if (!shown) {
      std::fprintf(stderr, "the form did not show\n%s\n", program.Read().Dump().c_str());
      return 1;
    }
    milliseconds.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(milliseconds.begin(), milliseconds.end());
  std::printf(
      "first screen at a console under wine: median %.1f ms, fastest %.1f ms, slowest %.1f ms "
      "(%d runs)\n",
      milliseconds[milliseconds.size() / 2], milliseconds.front(), milliseconds.back(), runs);
}
