// The terminal handed back by meaning, not by its bytes: each mode the program switched on
// is switched off or restored, and the cursor and attributes are the terminal's own again.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "e2e/virtual_terminal.h"

namespace dezaridu::e2e {

// Every mode switched on in `output` (all the program wrote) was switched off or restored
// after it last was: the cursor keys' and keypad's application mode, ESC-prefixed Alt keys,
// the cursor's colour and the kitty keyboard protocol.
::testing::AssertionResult UndoesEveryMode(std::string_view output);

// The emulated terminal shows the cursor in its default shape and has no colour or
// attribute of the program's in force.
::testing::AssertionResult ScreenHandedBack(const VirtualTerminal& shown);

}  // namespace dezaridu::e2e
