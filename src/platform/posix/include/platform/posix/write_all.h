// Writing a whole buffer to a descriptor.
#pragma once

#include <string_view>

namespace dezaridu {

// Writes all of `bytes` to `fd` with write(2), made again after an interruption until
// SIGTERM or SIGHUP has arrived. False when it stopped early. Allocates nothing.
bool WriteAllToFd(int fd, std::string_view bytes);

}  // namespace dezaridu
