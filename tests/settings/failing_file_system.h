// A file system that passes every call to the host's, except the calls a test chose to
// fail with the error number it chose, or to kill the process at.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "platform/posix/file_system.h"
#include "settings/file_system.h"

namespace dezaridu {

enum class Call {
  Open,
  OpenAt,
  Read,
  Write,
  Pread,
  Pwrite,
  Fallocate,
  ClearNonBlocking,
  Fsync,
  Ftruncate,
  Close,
  Fstat,
  Stat,
  Lstat,
  ReadLink,
  Fchmod,
  Fchown,
  RenameAt,
  UnlinkAt,
  ListAttributes,
  GetAttribute,
  SetAttribute,
  ListDirectory,
};

// Where a kill lands: before the call is made, or after it was made (and before its
// caller sees the result).
enum class Kill { Before, After };

class FailingFileSystem : public FileSystem {
 public:
  // Calls of `call` on a path holding `pathPart` fail with `error`, after `skip` of them
  // have gone through, `times` times (-1: every time). Calls on a descriptor match the path
  // it was opened with; calls relative to a directory match the directory's path joined
  // with the name. Gives the fault's number for fired().
  size_t FailOn(Call call, int error, std::string pathPart = "", int skip = 0, int times = -1) {
    faults_.push_back({call, error, std::move(pathPart), skip, times, false, Kill::Before});
    return faults_.size() - 1;
  }

  // The process kills itself with SIGKILL at the matching call, as kill -9 would.
  void KillAt(Call call, Kill when, std::string pathPart = "", int skip = 0) {
    faults_.push_back({call, 0, std::move(pathPart), skip, 1, true, when});
  }

  // Every write writes at most `bytes`, as a write that ran into a full disk does.
  void LimitWrites(size_t bytes) { writeLimit_ = bytes; }

  // The paths opened so far, in order.
  const std::vector<std::string>& opened() const { return opened_; }
  // How many calls were failed so far, by all faults or by fault number `fault`.
  int failed() const { return failed_; }
  int fired(size_t fault) const { return faults_[fault].fired; }

  int Open(const std::string& path, int flags, mode_t mode) override {
    const int fd = Run(Call::Open, path, [&] { return real_.Open(path, flags, mode); });
    Remember(fd, path);
    return fd;
  }
  int OpenAt(int directory, const std::string& name, int flags, mode_t mode) override {
    const std::string path = Join(directory, name);
    const int fd =
        Run(Call::OpenAt, path, [&] { return real_.OpenAt(directory, name, flags, mode); });
    Remember(fd, path);
    return fd;
  }
  ssize_t Read(int fd, void* buffer, size_t size) override {
    return Run(Call::Read, PathOf(fd), [&] { return real_.Read(fd, buffer, size); });
  }
  ssize_t Write(int fd, const void* data, size_t size) override {
    return Run(Call::Write, PathOf(fd), [&] { return real_.Write(fd, data, Limited(size)); });
  }
  ssize_t Pread(int fd, void* buffer, size_t size, off_t offset) override {
    return Run(Call::Pread, PathOf(fd), [&] { return real_.Pread(fd, buffer, size, offset); });
  }
  ssize_t Pwrite(int fd, const void* data, size_t size, off_t offset) override {
    return Run(Call::Pwrite, PathOf(fd),
               [&] { return real_.Pwrite(fd, data, Limited(size), offset); });
  }
  int Fallocate(int fd, off_t length) override {
    return Run(Call::Fallocate, PathOf(fd), [&] { return real_.Fallocate(fd, length); });
  }
  int ClearNonBlocking(int fd) override {
    return Run(Call::ClearNonBlocking, PathOf(fd), [&] { return real_.ClearNonBlocking(fd); });
  }
  int Fsync(int fd) override {
    return Run(Call::Fsync, PathOf(fd), [&] { return real_.Fsync(fd); });
  }
  int Ftruncate(int fd, off_t length) override {
    return Run(Call::Ftruncate, PathOf(fd), [&] { return real_.Ftruncate(fd, length); });
  }
  int Close(int fd) override {
    const std::string path = PathOf(fd);
    paths_.erase(fd);
    // A failed close still releases the descriptor, as on the host.
    int result = 0;
    const int failed = Run(Call::Close, path, [&] {
      result = real_.Close(fd);
      return 0;
    });
    return failed != 0 ? -1 : result;
  }
  int Fstat(int fd, struct stat* info) override {
    return Run(Call::Fstat, PathOf(fd), [&] { return real_.Fstat(fd, info); });
  }
  int Stat(const std::string& path, struct stat* info) override {
    return Run(Call::Stat, path, [&] { return real_.Stat(path, info); });
  }
  int Lstat(const std::string& path, struct stat* info) override {
    return Run(Call::Lstat, path, [&] { return real_.Lstat(path, info); });
  }
  int ReadLink(const std::string& path, std::string* target) override {
    return Run(Call::ReadLink, path, [&] { return real_.ReadLink(path, target); });
  }
  int Fchmod(int fd, mode_t mode) override {
    return Run(Call::Fchmod, PathOf(fd), [&] { return real_.Fchmod(fd, mode); });
  }
  int Fchown(int fd, uid_t owner, gid_t group) override {
    return Run(Call::Fchown, PathOf(fd), [&] { return real_.Fchown(fd, owner, group); });
  }
  int RenameAt(int directory, const std::string& from, const std::string& to) override {
    return Run(Call::RenameAt, Join(directory, to),
               [&] { return real_.RenameAt(directory, from, to); });
  }
  int UnlinkAt(int directory, const std::string& name) override {
    return Run(Call::UnlinkAt, Join(directory, name),
               [&] { return real_.UnlinkAt(directory, name); });
  }
  int ListAttributes(int fd, std::vector<std::string>* names) override {
    return Run(Call::ListAttributes, PathOf(fd), [&] { return real_.ListAttributes(fd, names); });
  }
  int GetAttribute(int fd, const std::string& name, std::string* value) override {
    return Run(Call::GetAttribute, PathOf(fd), [&] { return real_.GetAttribute(fd, name, value); });
  }
  int SetAttribute(int fd, const std::string& name, const std::string& value) override {
    return Run(Call::SetAttribute, PathOf(fd), [&] { return real_.SetAttribute(fd, name, value); });
  }
  int ListDirectory(const std::string& path, std::vector<std::string>* names) override {
    return Run(Call::ListDirectory, path, [&] { return real_.ListDirectory(path, names); });
  }

 private:
  struct Fault {
    Call call;
    int error;
    std::string pathPart;
    int skip;
    int times;
    bool kill;
    Kill when;
    int fired = 0;
  };

  Fault* Match(Call call, const std::string& path) {
    for (Fault& fault : faults_) {
      if (fault.call != call || fault.times == 0) continue;
      if (path.find(fault.pathPart) == std::string::npos) continue;
      if (fault.skip > 0) {
        --fault.skip;
        continue;
      }
      if (fault.times > 0) --fault.times;
      ++fault.fired;
      return &fault;
    }
    return nullptr;
  }

  template <typename Real>
  auto Run(Call call, const std::string& path, Real real) -> decltype(real()) {
    const Fault* fault = Match(call, path);
    if (fault == nullptr) return real();
    if (fault->kill && fault->when == Kill::Before) kill(getpid(), SIGKILL);
    if (!fault->kill) {
      ++failed_;
      if (call == Call::Close) real();
      errno = fault->error;
      return -1;
    }
    const auto result = real();
    kill(getpid(), SIGKILL);
    return result;
  }

  void Remember(int fd, const std::string& path) {
    if (fd < 0) return;
    paths_[fd] = path;
    opened_.push_back(path);
  }

  std::string PathOf(int fd) const {
    const auto it = paths_.find(fd);
    return it == paths_.end() ? std::string() : it->second;
  }

  std::string Join(int directory, const std::string& name) const {
    return PathOf(directory) + "/" + name;
  }

  size_t Limited(size_t size) const { return size < writeLimit_ ? size : writeLimit_; }

  PosixFileSystem real_;
  std::vector<Fault> faults_;
  std::map<int, std::string> paths_;
  std::vector<std::string> opened_;
  size_t writeLimit_ = static_cast<size_t>(-1);
  int failed_ = 0;
};

}  // namespace dezaridu
