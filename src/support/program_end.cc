/*
 * Ends the run by throwing ProgramEnded with status 0 for main to catch.
 */
#include "support/program_end.h"

namespace dezaridu {

void EndProgram() { throw ProgramEnded{0}; }

}  // namespace dezaridu
