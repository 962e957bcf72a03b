// The run from start to end: title, command-line test, load, form, editing, save.
#pragma once

#include <span>
#include <string>

#include "console/display.h"
#include "console/key_source.h"
#include "console/screen_buffer.h"
#include "editor/field_table.h"
#include "settings/file_names.h"
#include "settings/settings_record.h"

namespace dezaridu {

// The configuration file's name: the arguments joined by single blanks, leading blanks
// removed, a-z upper-cased and every other byte left as it is.
std::string CommandLineText(std::span<const char* const> arguments);
// The same without the upper-casing: the file of this spelling is looked for first after
// the upper-cased one (FileName::typed).
std::string CommandLineAsTyped(std::span<const char* const> arguments);

class FileSystem;

// Runs every step of the run on `screen` with keys from `keys`, presenting the screen on
// `display` where it must be seen before the run goes on, the files through `files`; ends
// through EndProgram (usage text, or after saving) or FatalError. Never returns.
[[noreturn]] void RunEditor(const FileName& commandLine, ScreenBuffer& screen, KeySource& keys,
                            Display& display, FileSystem& files);

}  // namespace dezaridu
