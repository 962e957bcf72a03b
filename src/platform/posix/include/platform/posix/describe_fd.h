// What an open descriptor refers to (fstat), without paging in the C library for it.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

namespace dezaridu {

// fstat(2). The C library's own passes the kernel an empty name that lies in the library's
// read-only data, and the kernel's read of that one byte maps 64 KiB of it that the program
// needs for nothing else: the empty name here lies in the program's own.
inline int DescribeFd(int fd, struct stat* info) {
#ifdef AT_EMPTY_PATH
  return fstatat(fd, "", info, AT_EMPTY_PATH);
#else
  return fstat(fd, info);
#endif
}

}  // namespace dezaridu
