// Windows' errors as they cross the FileSystem seam: GetLastError codes in a category of
// their own, which holds their table (settings/file_errors.h).
#pragma once

#include <system_error>

namespace dezaridu {

// The category of GetLastError codes.
const std::error_category& WindowsErrorCategory();

// Windows error `code` (GetLastError) as the seam's error.
inline std::error_code WindowsError(unsigned long code) {
  return {static_cast<int>(code), WindowsErrorCategory()};
}

}  // namespace dezaridu
