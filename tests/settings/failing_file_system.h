// A file system that passes every call to the host's, except the calls a test chose to
// fail with the error number it chose.
#pragma once

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "settings/file_system.h"

namespace dezaridu {

enum class Call { Open, Read, Write, Fsync, Ftruncate, Close, Fstat, Stat, Lstat, Fchmod, Rename };

class FailingFileSystem : public FileSystem {
 public:
  // Calls of `call` on a path holding `pathPart` fail with `error`, after `skip` of them
  // have gone through. Calls on a descriptor match the path it was opened with.
  void FailOn(Call call, int error, std::string pathPart = "", int skip = 0) {
    faults_.push_back({call, error, std::move(pathPart), skip});
  }

  // Every write writes at most `bytes`, as a write that ran into a full disk does.
  void LimitWrites(size_t bytes) { writeLimit_ = bytes; }

  // The paths opened so far, in order.
  const std::vector<std::string>& opened() const { return opened_; }

  int Open(const std::string& path, int flags, mode_t mode) override {
    if (Fails(Call::Open, path)) return -1;
    const int fd = real_.Open(path, flags, mode);
    if (fd >= 0) {
      paths_[fd] = path;
      opened_.push_back(path);
    }
    return fd;
  }
  ssize_t Read(int fd, void* buffer, size_t size) override {
    return Fails(Call::Read, PathOf(fd)) ? -1 : real_.Read(fd, buffer, size);
  }
  ssize_t Write(int fd, const void* data, size_t size) override {
    if (Fails(Call::Write, PathOf(fd))) return -1;
    return real_.Write(fd, data, size < writeLimit_ ? size : writeLimit_);
  }
  int Fsync(int fd) override { return Fails(Call::Fsync, PathOf(fd)) ? -1 : real_.Fsync(fd); }
  int Ftruncate(int fd, off_t length) override {
    return Fails(Call::Ftruncate, PathOf(fd)) ? -1 : real_.Ftruncate(fd, length);
  }
  int Close(int fd) override {
    const std::string path = PathOf(fd);
    paths_.erase(fd);
    // A failed close still releases the descriptor, as on the host.
    const int result = real_.Close(fd);
    return Fails(Call::Close, path) ? -1 : result;
  }
  int Fstat(int fd, struct stat* info) override {
    return Fails(Call::Fstat, PathOf(fd)) ? -1 : real_.Fstat(fd, info);
  }
  int Stat(const std::string& path, struct stat* info) override {
    return Fails(Call::Stat, path) ? -1 : real_.Stat(path, info);
  }
  int Lstat(const std::string& path, struct stat* info) override {
    return Fails(Call::Lstat, path) ? -1 : real_.Lstat(path, info);
  }
  int ReadLink(const std::string& path, std::string* target) override {
    return real_.ReadLink(path, target);
  }
  int Fchmod(int fd, mode_t mode) override {
    return Fails(Call::Fchmod, PathOf(fd)) ? -1 : real_.Fchmod(fd, mode);
  }
  int Fchown(int fd, uid_t owner, gid_t group) override { return real_.Fchown(fd, owner, group); }
  int Rename(const std::string& from, const std::string& to) override {
    return Fails(Call::Rename, to) ? -1 : real_.Rename(from, to);
  }
  int Unlink(const std::string& path) override { return real_.Unlink(path); }
  int ListDirectory(const std::string& path, std::vector<std::string>* names) override {
    return real_.ListDirectory(path, names);
  }

 private:
  struct Fault {
    Call call;
    int error;
    std::string pathPart;
    int skip;
  };

  bool Fails(Call call, const std::string& path) {
    for (Fault& fault : faults_) {
      if (fault.call != call || path.find(fault.pathPart) == std::string::npos) continue;
      if (fault.skip > 0) {
        --fault.skip;
        continue;
      }
      errno = fault.error;
      return true;
    }
    return false;
  }

  std::string PathOf(int fd) const {
    const auto it = paths_.find(fd);
    return it == paths_.end() ? std::string() : it->second;
  }

  PosixFileSystem real_;
  std::vector<Fault> faults_;
  std::map<int, std::string> paths_;
  std::vector<std::string> opened_;
  size_t writeLimit_ = static_cast<size_t>(-1);
};

}  // namespace dezaridu
