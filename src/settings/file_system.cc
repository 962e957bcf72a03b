// The host's file system calls, each made again when a signal interrupts it.
#include "settings/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace dezaridu {
namespace {

// Repeats `call` while it returns -1 with errno EINTR. Any other result, including other failures,
// is returned as is, with errno left for the caller. It works for both int and ssize_t results.
template <typename Call>
auto RetryOnSignal(Call call) {
  for (;;) {
    auto result = call();
    if (result != -1 || errno != EINTR) return result;
  }
}

}  // namespace

int PosixFileSystem::Open(const std::string& path, int flags, mode_t mode) {
  // O_CLOEXEC keeps the descriptor out of any program started later. O_NOCTTY stops a terminal
  // opened here from becoming the process's controlling terminal.
  return RetryOnSignal([&] { return open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, mode); });
}

ssize_t PosixFileSystem::Read(int fd, void* buffer, size_t size) {
  return RetryOnSignal([&] { return read(fd, buffer, size); });
}

ssize_t PosixFileSystem::Write(int fd, const void* data, size_t size) {
  return RetryOnSignal([&] { return write(fd, data, size); });
}

int PosixFileSystem::Fsync(int fd) {
  return RetryOnSignal([&] { return fsync(fd); });
}

int PosixFileSystem::Ftruncate(int fd, off_t length) {
  return RetryOnSignal([&] { return ftruncate(fd, length); });
}

int PosixFileSystem::Close(int fd) {
  // Linux releases the descriptor even when close is interrupted; calling it again could
  // close a descriptor opened meanwhile, so an interrupted close counts as done.
  if (close(fd) == -1 && errno != EINTR) return -1;
  return 0;
}

int PosixFileSystem::Fstat(int fd, struct stat* info) {
  return RetryOnSignal([&] { return fstat(fd, info); });
}

int PosixFileSystem::Stat(const std::string& path, struct stat* info) {
  return RetryOnSignal([&] { return stat(path.c_str(), info); });
}

int PosixFileSystem::Lstat(const std::string& path, struct stat* info) {
  return RetryOnSignal([&] { return lstat(path.c_str(), info); });
}

// readlink neither adds a NUL nor reports truncation, so a result that fills the buffer may be cut
// short. On failure, `target` is left untouched.
int PosixFileSystem::ReadLink(const std::string& path, std::string* target) {
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t n =
        RetryOnSignal([&] { return readlink(path.c_str(), buffer.data(), buffer.size()); });
    if (n < 0) return -1;
    if (static_cast<size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<size_t>(n));
      *target = std::move(buffer);
      return 0;
    }
    // For example, with a 300-byte target the first call returns 256, which fills the buffer. It
    // grows to 512, and the second call returns 300.
    buffer.resize(buffer.size() * 2);
  }
}

int PosixFileSystem::Fchmod(int fd, mode_t mode) {
  return RetryOnSignal([&] { return fchmod(fd, mode); });
}

int PosixFileSystem::Fchown(int fd, uid_t owner, gid_t group) {
  return RetryOnSignal([&] { return fchown(fd, owner, group); });
}

int PosixFileSystem::Rename(const std::string& from, const std::string& to) {
  return RetryOnSignal([&] { return rename(from.c_str(), to.c_str()); });
}

int PosixFileSystem::Unlink(const std::string& path) {
  return RetryOnSignal([&] { return unlink(path.c_str()); });
}

int PosixFileSystem::ListDirectory(const std::string& path, std::vector<std::string>* names) {
  // An empty path lists the current directory. `names` is cleared only after the directory opens.
  DIR* dir = opendir(path.empty() ? "." : path.c_str());
  if (dir == nullptr) return -1;
  names->clear();
  for (;;) {
    // readdir returns null both at the end and on failure; only a nonzero errno marks the failure.
    errno = 0;
    const dirent* entry = readdir(dir);
    if (entry == nullptr) break;
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names->push_back(name);
  }
  // closedir may change errno, so readdir's errno is saved and restored for the caller.
  const int error = errno;
  closedir(dir);
  errno = error;
  return error == 0 ? 0 : -1;
}

FileSystem& RealFileSystem() {
  // This single instance is constructed on the first call.
  static PosixFileSystem fs;
  return fs;
}

OpenFile& OpenFile::operator=(OpenFile&& other) noexcept {
  if (this != &other) {
    Close();
    fs_ = other.fs_;
    // Leaving `other` at -1 means its destructor and Close do nothing to the descriptor it handed
    // over.
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

OpenFile::~OpenFile() { Close(); }

int OpenFile::Close() {
  if (fd_ < 0) return 0;
  const int fd = fd_;
  // fd_ is cleared before the close, so a failed close is never tried again by a later Close or by
  // the destructor. The result is 0 or the errno value.
  fd_ = -1;
  return fs_->Close(fd) == 0 ? 0 : errno;
}

}  // namespace dezaridu
