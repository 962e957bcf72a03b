// The field editor: draws a set of input fields, reads keys and changes the field texts.
#pragma once

#include <string>

#include "console/key_source.h"
#include "console/screen_buffer.h"
#include "editor/field_table.h"

namespace dezaridu {

// Field contents are drawn in yellow on black.
constexpr ColourPair kFieldColours{14, 0};

// The editor's state; one set lives for the whole run (the clipboard survives a call).
struct EditorState {
  bool insertMode = false;
  int cursorStartLine = 6;
  int cursorStopLine = 7;
  int currentField = 1;  // 1-based
  int cursorColumn = 1;  // screen column
  std::string clipboard;
};

// Edits `fields` in place until the operator ends editing: Enter on the last field or
// Ctrl-F10 (texts handed back with NULs as spaces and trailing spaces removed, cursor
// hidden), or Esc on a field without escape lock (texts handed back at their full widths,
// cursor left showing). Keys come from `keys`, every cell goes to `screen`. Each call
// starts in overwrite mode in field 1; only `state.clipboard` carries over between calls.
// Expects at least one field, every width at least 1 and every field on the screen.
// Whatever `keys.PollKey()` throws passes through.
void EditFields(FieldTable& fields, EditorState& state, ScreenBuffer& screen, KeySource& keys);

}  // namespace dezaridu
