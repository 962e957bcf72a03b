// Compares what an emulated terminal shows with a screen buffer, cell by cell.
#pragma once

#include <gtest/gtest.h>

#include "console/emulator.h"
#include "console/screen_buffer.h"

namespace dezaridu::testing {

// ANSI palette index of PC colour 0-15 (red and blue, cyan and brown change places).
int AnsiOfPc(int pc);

// Success when `shown` has every cell of `screen` that fits on it (glyph, colours, blink) and
// the cursor at the screen's cursor.
::testing::AssertionResult ShowsScreen(const Emulator& shown, const ScreenBuffer& screen, bool utf8,
                                       int rows = kScreenRows, int columns = kScreenColumns);

}  // namespace dezaridu::testing
