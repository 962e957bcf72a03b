// A file system that passes every call to the host's, except the calls a test chose to
// fail with the error number it chose, or to kill the process at.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "platform/posix/file_errors.h"
#include "platform/posix/file_system.h"
#include "settings/file_system.h"

namespace dezaridu {

enum class Call {
  Open,
  OpenAt,
  Read,
  Write,
  ReadAt,
  WriteAt,
  Reserve,
  SetBlocking,
  Sync,
  Truncate,
  Close,
  StatOpen,
  Stat,
  StatLink,
  ReadLink,
  SetPermissions,
  SetOwner,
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
  // Calls of `call` on a path holding `pathPart` fail with the host's errno value `error`,
  // after `skip` of them have gone through, `times` times (-1: every time). Calls on a handle
  // match the path it was opened with; calls relative to a directory match the directory's
  // path joined with the name. Gives the fault's number for fired().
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

  std::error_code Open(const std::string& path, const OpenOptions& options,
                       FileHandle* file) override {
    const std::error_code error =
        Run(Call::Open, path, [&] { return real_.Open(path, options, file); });
    Remember(error, *file, path);
    return error;
  }
  std::error_code OpenAt(FileHandle directory, const std::string& name, const OpenOptions& options,
                         FileHandle* file) override {
    const std::string path = Join(directory, name);
    const std::error_code error =
        Run(Call::OpenAt, path, [&] { return real_.OpenAt(directory, name, options, file); });
    Remember(error, *file, path);
    return error;
  }
  std::error_code Read(FileHandle file, void* buffer, std::size_t size, std::size_t* got) override {
    return Run(Call::Read, PathOf(file), [&] { return real_.Read(file, buffer, size, got); });
  }
  std::error_code Write(FileHandle file, const void* data, std::size_t size,
                        std::size_t* put) override {
    return Run(Call::Write, PathOf(file),
               [&] { return real_.Write(file, data, Limited(size), put); });
  }
  std::error_code ReadAt(FileHandle file, void* buffer, std::size_t size, std::uint64_t offset,
                         std::size_t* got) override {
    return Run(Call::ReadAt, PathOf(file),
               [&] { return real_.ReadAt(file, buffer, size, offset, got); });
  }
  std::error_code WriteAt(FileHandle file, const void* data, std::size_t size, std::uint64_t offset,
                          std::size_t* put) override {
    return Run(Call::WriteAt, PathOf(file),
               [&] { return real_.WriteAt(file, data, Limited(size), offset, put); });
  }
  std::error_code Reserve(FileHandle file, std::uint64_t length) override {
    return Run(Call::Reserve, PathOf(file), [&] { return real_.Reserve(file, length); });
  }
  std::error_code SetBlocking(FileHandle file) override {
    return Run(Call::SetBlocking, PathOf(file), [&] { return real_.SetBlocking(file); });
  }
  std::error_code Sync(FileHandle file) override {
    return Run(Call::Sync, PathOf(file), [&] { return real_.Sync(file); });
  }
  std::error_code Truncate(FileHandle file, std::uint64_t length) override {
    return Run(Call::Truncate, PathOf(file), [&] { return real_.Truncate(file, length); });
  }
  std::error_code Close(FileHandle file) override {
    const std::string path = PathOf(file);
    paths_.erase(file.value());
    // A failed close still releases the handle, as on the host.
    std::error_code result;
    const std::error_code failed = Run(Call::Close, path, [&] {
      result = real_.Close(file);
      return std::error_code();
    });
    return failed ? failed : result;
  }
  std::error_code StatOpen(FileHandle file, FileInfo* info) override {
    return Run(Call::StatOpen, PathOf(file), [&] { return real_.StatOpen(file, info); });
  }
  std::error_code Stat(const std::string& path, FileInfo* info) override {
    return Run(Call::Stat, path, [&] { return real_.Stat(path, info); });
  }
  std::error_code StatLink(const std::string& path, FileInfo* info) override {
    return Run(Call::StatLink, path, [&] { return real_.StatLink(path, info); });
  }
  std::error_code ReadLink(const std::string& path, std::string* target) override {
    return Run(Call::ReadLink, path, [&] { return real_.ReadLink(path, target); });
  }
  std::error_code SetPermissions(FileHandle file, std::uint32_t permissions) override {
    return Run(Call::SetPermissions, PathOf(file),
               [&] { return real_.SetPermissions(file, permissions); });
  }
  std::error_code SetOwner(FileHandle file, std::uint32_t owner, std::uint32_t group) override {
    return Run(Call::SetOwner, PathOf(file), [&] { return real_.SetOwner(file, owner, group); });
  }
  std::error_code RenameAt(FileHandle directory, const std::string& from,
                           const std::string& to) override {
    return Run(Call::RenameAt, Join(directory, to),
               [&] { return real_.RenameAt(directory, from, to); });
  }
  std::error_code UnlinkAt(FileHandle directory, const std::string& name) override {
    return Run(Call::UnlinkAt, Join(directory, name),
               [&] { return real_.UnlinkAt(directory, name); });
  }
  std::error_code ListAttributes(FileHandle file, std::vector<std::string>* names) override {
    return Run(Call::ListAttributes, PathOf(file),
               [&] { return real_.ListAttributes(file, names); });
  }
  std::error_code GetAttribute(FileHandle file, const std::string& name,
                               std::string* value) override {
    return Run(Call::GetAttribute, PathOf(file),
               [&] { return real_.GetAttribute(file, name, value); });
  }
  std::error_code SetAttribute(FileHandle file, const std::string& name,
                               const std::string& value) override {
    return Run(Call::SetAttribute, PathOf(file),
               [&] { return real_.SetAttribute(file, name, value); });
  }
  std::error_code ListDirectory(const std::string& path, std::vector<std::string>* names) override {
    return Run(Call::ListDirectory, path, [&] { return real_.ListDirectory(path, names); });
  }
  const HostNames& NameRules() const override { return real_.NameRules(); }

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
  std::error_code Run(Call call, const std::string& path, Real real) {
    const Fault* fault = Match(call, path);
    if (fault == nullptr) return real();
    if (fault->kill && fault->when == Kill::Before) kill(getpid(), SIGKILL);
    if (!fault->kill) {
      ++failed_;
      if (call == Call::Close) real();
      return PosixError(fault->error);
    }
    const std::error_code result = real();
    kill(getpid(), SIGKILL);
    return result;
  }

  void Remember(std::error_code error, FileHandle file, const std::string& path) {
    if (error) return;
    paths_[file.value()] = path;
    opened_.push_back(path);
  }

  std::string PathOf(FileHandle file) const {
    const auto it = paths_.find(file.value());
    return it == paths_.end() ? std::string() : it->second;
  }

  std::string Join(FileHandle directory, const std::string& name) const {
    return PathOf(directory) + "/" + name;
  }

  size_t Limited(size_t size) const { return size < writeLimit_ ? size : writeLimit_; }

  PosixFileSystem real_;
  std::vector<Fault> faults_;
  std::map<std::intptr_t, std::string> paths_;
  std::vector<std::string> opened_;
  size_t writeLimit_ = static_cast<size_t>(-1);
  int failed_ = 0;
};

}  // namespace dezaridu
