// The host's file system calls, each made once: callers decide about interruptions.
#include "platform/posix/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/falloc.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace dezaridu {

int PosixFileSystem::Open(const std::string& path, int flags, mode_t mode) {
  return open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, mode);
}

int PosixFileSystem::OpenAt(int directory, const std::string& name, int flags, mode_t mode) {
  return openat(directory, name.c_str(), flags | O_CLOEXEC | O_NOCTTY, mode);
}

ssize_t PosixFileSystem::Read(int fd, void* buffer, size_t size) { return read(fd, buffer, size); }

ssize_t PosixFileSystem::Write(int fd, const void* data, size_t size) {
  return write(fd, data, size);
}

ssize_t PosixFileSystem::Pread(int fd, void* buffer, size_t size, off_t offset) {
  return pread(fd, buffer, size, offset);
}

ssize_t PosixFileSystem::Pwrite(int fd, const void* data, size_t size, off_t offset) {
  return pwrite(fd, data, size, offset);
}

int PosixFileSystem::Fallocate(int fd, off_t length) {
  if (length <= 0) return 0;
  return fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, length);
}

int PosixFileSystem::ClearNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags == -1) return -1;
  return fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

int PosixFileSystem::Fsync(int fd) { return fsync(fd); }

int PosixFileSystem::Ftruncate(int fd, off_t length) { return ftruncate(fd, length); }

int PosixFileSystem::Close(int fd) {
  // Linux releases the descriptor even when close is interrupted; calling it again could
  // close a descriptor opened meanwhile, so an interrupted close counts as done.
  if (close(fd) == -1 && errno != EINTR) return -1;
  return 0;
}

int PosixFileSystem::Fstat(int fd, struct stat* info) { return fstat(fd, info); }

int PosixFileSystem::Stat(const std::string& path, struct stat* info) {
  return stat(path.c_str(), info);
}

int PosixFileSystem::Lstat(const std::string& path, struct stat* info) {
  return lstat(path.c_str(), info);
}

int PosixFileSystem::ReadLink(const std::string& path, std::string* target) {
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t n = readlink(path.c_str(), buffer.data(), buffer.size());
    if (n < 0) return -1;
    if (static_cast<size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<size_t>(n));
      *target = std::move(buffer);
      return 0;
    }
    buffer.resize(buffer.size() * 2);
  }
}

int PosixFileSystem::Fchmod(int fd, mode_t mode) { return fchmod(fd, mode); }

int PosixFileSystem::Fchown(int fd, uid_t owner, gid_t group) { return fchown(fd, owner, group); }

int PosixFileSystem::RenameAt(int directory, const std::string& from, const std::string& to) {
  return renameat(directory, from.c_str(), directory, to.c_str());
}

int PosixFileSystem::UnlinkAt(int directory, const std::string& name) {
  return unlinkat(directory, name.c_str(), 0);
}

int PosixFileSystem::ListAttributes(int fd, std::vector<std::string>* names) {
  names->clear();
  std::string buffer;
  for (;;) {
    const ssize_t size = flistxattr(fd, nullptr, 0);
    if (size < 0) return -1;
    buffer.resize(static_cast<size_t>(size));
    const ssize_t n = size == 0 ? 0 : flistxattr(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == ERANGE) continue;  // an attribute came meanwhile
    if (n < 0) return -1;
    buffer.resize(static_cast<size_t>(n));
    break;
  }
  for (size_t start = 0; start < buffer.size();) {
    const size_t end = buffer.find('\0', start);
    const size_t stop = end == std::string::npos ? buffer.size() : end;
    if (stop > start) names->push_back(buffer.substr(start, stop - start));
    start = stop + 1;
  }
  return 0;
}

int PosixFileSystem::GetAttribute(int fd, const std::string& name, std::string* value) {
  for (;;) {
    const ssize_t size = fgetxattr(fd, name.c_str(), nullptr, 0);
    if (size < 0) return -1;
    value->resize(static_cast<size_t>(size));
    const ssize_t n = size == 0 ? 0 : fgetxattr(fd, name.c_str(), value->data(), value->size());
    if (n < 0 && errno == ERANGE) continue;  // it grew meanwhile
    if (n < 0) return -1;
    value->resize(static_cast<size_t>(n));
    return 0;
  }
}

int PosixFileSystem::SetAttribute(int fd, const std::string& name, const std::string& value) {
  return fsetxattr(fd, name.c_str(), value.data(), value.size(), 0);
}

int PosixFileSystem::ListDirectory(const std::string& path, std::vector<std::string>* names) {
  DIR* dir = opendir(path.empty() ? "." : path.c_str());
  if (dir == nullptr) return -1;
  names->clear();
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(dir);
    if (entry == nullptr) break;
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names->push_back(name);
  }
  const int error = errno;
  closedir(dir);
  errno = error;
  return error == 0 ? 0 : -1;
}

FileSystem& RealFileSystem() {
  static PosixFileSystem fs;
  return fs;
}

}  // namespace dezaridu
