// The normal end of the run.
#pragma once

namespace dezaridu {

// Thrown by EndProgram and caught only by main, which brings the screen up to date, hands
// the terminal back as it was found and exits with `status`.
struct ProgramEnded {
  int status;
};

// Ends the run normally, with status 0; the screen keeps its contents. Never returns.
[[noreturn]] void EndProgram();

}  // namespace dezaridu
