// What the whole-program tests of the form and the field editor in a terminal share: the
// expected form (expected_form.h) read off the emulated screen, the keys an xterm sends.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "e2e/expected_form.h"
#include "e2e/program_under_test.h"
#include "e2e/pty_session.h"
#include "e2e/virtual_terminal.h"
#include "scratch_dir.h"
#include "vocabulary.h"

namespace dezaridu::e2e {

// The keys as an xterm sends them.
namespace keys = ::dezaridu::xterm;

// `key` `times` times over.
std::string Repeat(const std::string& key, int times);

// Every cell's glyph and colours against `expected`; a blank's foreground does not show and
// is not compared. Lists the first differing cells.
testing::AssertionResult ScreenMatches(const VirtualTerminal& t, const ExpectedScreen& expected);

// The editor waits for the first key: the form drawn (the title on row 1, the help on
// row 24), the cursor shown in the first cell of field 1. Every test and benchmark that
// waits for the form waits for this.
bool EditingBegun(const VirtualTerminal& t);

// The cursor shown at `row`, `column` with `shape`; a predicate for PtySession::WaitFor.
std::function<bool(const VirtualTerminal&)> CursorAt(int row, int column,
                                                     CursorShape shape = CursorShape::Underline);

#ifdef DEZARIDU_BINARY
// A session of the editor (the one the test was built with) on "mg.cfg" in `dir`.
inline SessionOptions EditorOptions(const ScratchDir& dir) {
  SessionOptions options;
  options.argv = {EditorUnderTest(DEZARIDU_BINARY), "mg.cfg"};
  options.workingDirectory = dir.Path();
  return options;
}
#endif

}  // namespace dezaridu::e2e
