// Compares what an emulated terminal shows with a screen buffer, cell by cell.
#pragma once

#include <gtest/gtest.h>

#include "console/charset.h"
#include "console/screen_buffer.h"
#include "e2e/virtual_terminal.h"

namespace dezaridu::testing {

// Success when `shown` has every cell of `screen` that fits on it (glyph, colours, blink) and
// the cursor at the screen's cursor.
::testing::AssertionResult ShowsScreen(const e2e::VirtualTerminal& shown,
                                       const ScreenBuffer& screen, Charset charset,
                                       int rows = kScreenRows, int columns = kScreenColumns);

}  // namespace dezaridu::testing
