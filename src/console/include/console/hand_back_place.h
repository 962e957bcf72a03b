// Where the shell's prompt starts once the program hands the terminal or console back.
#pragma once

namespace dezaridu {

enum class HandBackPlace {
  InPlace,    // where the program left the cursor, on a line of its own
  BelowForm,  // on the line below row 25: the run was cut short
};

}  // namespace dezaridu
