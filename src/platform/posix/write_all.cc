/*
 * Writes bytes to a POSIX descriptor through WriteAll, with ::write and a check that no
 * termination is requested; true only when WriteAll returns zero.
 */
#include "platform/posix/write_all.h"

#include <unistd.h>

#include "support/termination.h"
#include "support/write_all.h"

namespace dezaridu {

bool WriteAllToFd(int fd, std::string_view bytes) {
  const auto write = [fd](const char* data, std::size_t size) { return ::write(fd, data, size); };
  return WriteAll(bytes, write, [] { return !TerminationRequested(); }) == 0;
}

}  // namespace dezaridu
