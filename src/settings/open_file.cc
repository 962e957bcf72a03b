// A handle owned until it is closed.
#include "settings/file_system.h"

namespace dezaridu {

OpenFile& OpenFile::operator=(OpenFile&& other) noexcept {
  if (this != &other) {
    Close();
    fs_ = other.fs_;
    handle_ = other.handle_;
    other.handle_ = {};
  }
  return *this;
}

OpenFile::~OpenFile() { Close(); }

std::error_code OpenFile::Close() {
  if (!handle_.IsOpen()) return {};
  const FileHandle handle = handle_;
  handle_ = {};
  return fs_->Close(handle);
}

}  // namespace dezaridu
