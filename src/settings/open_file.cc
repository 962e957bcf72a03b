// A descriptor owned until it is closed.
#include <cerrno>

#include "settings/file_system.h"

namespace dezaridu {

OpenFile& OpenFile::operator=(OpenFile&& other) noexcept {
  if (this != &other) {
    Close();
    fs_ = other.fs_;
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

OpenFile::~OpenFile() { Close(); }

int OpenFile::Close() {
  if (fd_ < 0) return 0;
  const int fd = fd_;
  fd_ = -1;
  return fs_->Close(fd) == 0 ? 0 : errno;
}

}  // namespace dezaridu
