// Loading and saving the configuration file and the comments file "MG.TXT". Every failure
// ends the run through FatalError with the failing place of the operation.
#pragma once

#include <string>

#include "settings/file_names.h"
#include "settings/settings_record.h"

namespace dezaridu {

class FileSystem;

// Members 1-7 from the file named `name` (from the command line); a missing file is created
// empty, an empty one leaves the members as they are, fewer than seven lines is fatal.
void LoadConfigFile(const FileName& name, SettingsRecord& record, FileSystem& fs);
// Members 1-7 as seven CR LF lines; the old file is replaced only once the new one is whole.
void SaveConfigFile(const FileName& name, const SettingsRecord& record, FileSystem& fs);
// The ten comments from "MG.TXT" in the current directory, as LoadConfigFile does.
void LoadCommentsFile(SettingsRecord& record, FileSystem& fs);
// The ten comments as ten CR LF lines, only when the first winning comment is not empty.
void SaveCommentsFile(const SettingsRecord& record, FileSystem& fs);

}  // namespace dezaridu
