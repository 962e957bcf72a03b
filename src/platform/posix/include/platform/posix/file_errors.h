// The POSIX host's errors as they cross the FileSystem seam: errno values in a category of
// their own, which knows the errors C++'s std::errc has no name for.
#pragma once

#include <system_error>

namespace dezaridu {

// The category of errno values from this host's calls.
const std::error_category& PosixErrorCategory();

// errno value `error` of this host as the seam's error.
inline std::error_code PosixError(int error) { return {error, PosixErrorCategory()}; }

}  // namespace dezaridu
