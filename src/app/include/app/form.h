// The form: its static texts and the table of its seventeen fields.
#pragma once

#include "console/screen_buffer.h"
#include "editor/field_table.h"
#include "settings/settings_record.h"

namespace dezaridu {

// The cleared screen and every static text: bright white on blue.
constexpr ColourPair kScreenColours{15, 1};

constexpr const char* kTitle =
    "Marrowgate Configuration File Editor v1.1 - for Marrowgate version 5.4+";

// Writes the static texts of rows 2 to 24 in the colours in force (the title is written
// earlier, by the run itself).
void DrawForm(ScreenBuffer& screen);

// The 17 fields, each starting with its setting's text exactly as loaded; field 7 starts
// with the first character of `bankruptMode` alone. Taken by value so that the run can
// hand its record over instead of copying a setting of any length.
FieldTable BuildFieldTable(SettingsRecord record);

// A record of the edited texts: fields 1-6 and 8-17 as they are; field 7 "B" exactly
// gives "BANKRUPT", anything else "NOBANKRUPT".
SettingsRecord StoreBack(const FieldTable& fields);

}  // namespace dezaridu
