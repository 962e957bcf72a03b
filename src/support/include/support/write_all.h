// Writing a whole buffer through a call that may take only part of it.
#pragma once

#include <cerrno>
#include <cstddef>
#include <string_view>

namespace dezaridu {

// Writes all of `bytes` through `write(data, size)`, a call shaped like write(2): the
// number of bytes taken, or -1 with errno set. A call interrupted by a signal (EINTR) is
// made again while `goOn()` says so. Returns 0, or the error number that stopped it;
// ENOSPC when a call took nothing without giving an error. Allocates nothing.
template <typename Write, typename GoOn>
int WriteAll(std::string_view bytes, Write write, GoOn goOn) {
  while (!bytes.empty()) {
    const auto n = write(bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR && goOn()) continue;
      return errno;
    }
    if (n == 0) return ENOSPC;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

}  // namespace dezaridu
