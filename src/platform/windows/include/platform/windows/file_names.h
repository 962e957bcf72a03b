// Windows' file names (settings/file_names.h).
#pragma once

#include "settings/file_names.h"

namespace dezaridu {

// The host's names: letter case ignored by the file system itself, drives and shares, `\\`
// separates (`/` too), device names refused.
const HostNames& HostFileNames();

}  // namespace dezaridu
