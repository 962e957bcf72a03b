// The POSIX host's file names (settings/file_names.h).
#pragma once

#include "settings/file_names.h"

namespace dezaridu {

// The host's names: case-sensitive, `/` separates (`\\` too in a settings file's name), no
// drives.
const HostNames& HostFileNames();

}  // namespace dezaridu
