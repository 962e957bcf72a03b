// A file system held in memory: one directory (the current one) of ordinary files, with
// descriptors, as the settings files see the host's. Shared by the unit tests, the fuzzers
// and the whole-run tests, so that none of them touches a disk.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "settings/file_system.h"

namespace dezaridu {

class MemoryFileSystem : public FileSystem {
 public:
  // The file `name` of the current directory holds `content`.
  void Put(const std::string& name, std::string content, mode_t mode = 0644) {
    auto node = std::make_shared<Node>();
    node->content = std::move(content);
    node->mode = mode;
    files_[name] = std::move(node);
  }
  // What the file `name` holds; nullopt when there is none.
  std::optional<std::string> Get(const std::string& name) const {
    const auto it = files_.find(name);
    if (it == files_.end()) return std::nullopt;
    return it->second->content;
  }
  // The names in the directory, in byte order.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : files_) names.push_back(entry.first);
    return names;
  }
  // How many descriptors are open.
  std::size_t OpenCount() const { return open_.size(); }

  // Every read hands over at most `bytes` (0: as many as asked for).
  void SetReadSize(std::size_t bytes) { readSize_ = bytes; }
  // Files describe themselves as character devices of no length.
  void SetCharacterDevices(bool devices) { devices_ = devices; }
  // Files claim this length instead of their own (a file that changes while it is read).
  void SetClaimedLength(std::optional<off_t> length) { claimedLength_ = length; }
  // From the `nth` description of an open file on (0: the first), files describe themselves
  // as FIFOs, as a file replaced by one between two steps would.
  void TurnIntoFifoAt(int nth) { fifoFrom_ = nth; }

  int Open(const std::string& path, int flags, mode_t mode) override {
    if (IsDirectory(path)) {
      if ((flags & O_ACCMODE) != O_RDONLY) return Fail(EISDIR);
      return Remember({nullptr, flags, 0});
    }
    if (path.find('/') != std::string::npos) return Fail(ENOENT);
    if ((flags & O_DIRECTORY) != 0) return Fail(files_.count(path) ? ENOTDIR : ENOENT);
    auto it = files_.find(path);
    if (it == files_.end()) {
      if ((flags & O_CREAT) == 0) return Fail(ENOENT);
      Put(path, "", mode & 07777);
      it = files_.find(path);
    } else if ((flags & O_CREAT) != 0 && (flags & O_EXCL) != 0) {
      return Fail(EEXIST);
    }
    if ((flags & O_TRUNC) != 0 && (flags & O_ACCMODE) != O_RDONLY) it->second->content.clear();
    return Remember({it->second, flags, 0});
  }
  int OpenAt(int directory, const std::string& name, int flags, mode_t mode) override {
    const Descriptor* dir = Find(directory);
    if (dir == nullptr) return Fail(EBADF);
    if (dir->node != nullptr) return Fail(ENOTDIR);
    return Open(name, flags, mode);
  }
  ssize_t Read(int fd, void* buffer, size_t size) override {
    Descriptor* d = Find(fd);
    if (d == nullptr || !Readable(*d)) return Fail(EBADF);
    const ssize_t n = Pread(fd, buffer, size, d->offset);
    if (n > 0) d->offset += n;
    return n;
  }
  ssize_t Write(int fd, const void* data, size_t size) override {
    Descriptor* d = Find(fd);
    if (d == nullptr || !Writable(*d)) return Fail(EBADF);
    const ssize_t n = Pwrite(fd, data, size, d->offset);
    if (n > 0) d->offset += n;
    return n;
  }
  ssize_t Pread(int fd, void* buffer, size_t size, off_t offset) override {
    const Descriptor* d = Find(fd);
    if (d == nullptr || !Readable(*d)) return Fail(EBADF);
    if (d->node == nullptr) return Fail(EISDIR);
    const std::string& content = d->node->content;
    const auto at = static_cast<size_t>(offset);
    size_t n = at < content.size() ? std::min(size, content.size() - at) : 0;
    if (readSize_ != 0) n = std::min(n, readSize_);
    if (n > 0) std::memcpy(buffer, content.data() + at, n);
    return static_cast<ssize_t>(n);
  }
  ssize_t Pwrite(int fd, const void* data, size_t size, off_t offset) override {
    const Descriptor* d = Find(fd);
    if (d == nullptr || !Writable(*d)) return Fail(EBADF);
    std::string& content = d->node->content;
    const auto at = static_cast<size_t>(offset);
    if (content.size() < at + size) content.resize(at + size);
    if (size > 0) std::memcpy(content.data() + at, data, size);
    return static_cast<ssize_t>(size);
  }
  int Fallocate(int fd, off_t) override { return Find(fd) ? 0 : Fail(EBADF); }
  int ClearNonBlocking(int fd) override { return Find(fd) ? 0 : Fail(EBADF); }
  int Fsync(int fd) override { return Find(fd) ? 0 : Fail(EBADF); }
  int Ftruncate(int fd, off_t length) override {
    const Descriptor* d = Find(fd);
    if (d == nullptr || !Writable(*d)) return Fail(EBADF);
    d->node->content.resize(static_cast<size_t>(length));
    return 0;
  }
  int Close(int fd) override { return open_.erase(fd) == 1 ? 0 : Fail(EBADF); }
  int Fstat(int fd, struct stat* info) override {
    const Descriptor* d = Find(fd);
    if (d == nullptr) return Fail(EBADF);
    const bool fifo = fifoFrom_ >= 0 && descriptions_++ >= fifoFrom_;
    Describe(d->node.get(), info);
    if (fifo && d->node != nullptr) info->st_mode = S_IFIFO | d->node->mode;
    return 0;
  }
  int Stat(const std::string& path, struct stat* info) override { return Lstat(path, info); }
  int Lstat(const std::string& path, struct stat* info) override {
    if (IsDirectory(path)) return Describe(nullptr, info);
    const auto it = files_.find(path);
    return it == files_.end() ? Fail(ENOENT) : Describe(it->second.get(), info);
  }
  int ReadLink(const std::string& path, std::string*) override {
    return Fail(IsDirectory(path) || files_.count(path) ? EINVAL : ENOENT);
  }
  int Fchmod(int fd, mode_t mode) override {
    const Descriptor* d = Find(fd);
    if (d == nullptr || d->node == nullptr) return Fail(EBADF);
    d->node->mode = mode & 07777;
    return 0;
  }
  int Fchown(int fd, uid_t, gid_t) override { return Find(fd) ? 0 : Fail(EBADF); }
  int RenameAt(int directory, const std::string& from, const std::string& to) override {
    if (Find(directory) == nullptr) return Fail(EBADF);
    const auto it = files_.find(from);
    if (it == files_.end()) return Fail(ENOENT);
    auto node = it->second;
    files_.erase(it);
    files_[to] = std::move(node);
    return 0;
  }
  int UnlinkAt(int directory, const std::string& name) override {
    if (Find(directory) == nullptr) return Fail(EBADF);
    return files_.erase(name) == 1 ? 0 : Fail(ENOENT);
  }
  int ListAttributes(int fd, std::vector<std::string>* names) override {
    if (Find(fd) == nullptr) return Fail(EBADF);
    names->clear();
    return 0;
  }
  int GetAttribute(int, const std::string&, std::string*) override { return Fail(ENODATA); }
  int SetAttribute(int, const std::string&, const std::string&) override { return Fail(ENOTSUP); }
  int ListDirectory(const std::string& path, std::vector<std::string>* names) override {
    if (!IsDirectory(path)) return Fail(ENOENT);
    *names = Names();
    return 0;
  }

 private:
  struct Node {
    std::string content;
    mode_t mode = 0644;
  };
  struct Descriptor {
    std::shared_ptr<Node> node;  // null: the directory
    int flags;
    off_t offset;
  };

  static int Fail(int error) {
    errno = error;
    return -1;
  }
  static bool IsDirectory(const std::string& path) { return path.empty() || path == "."; }
  static bool Readable(const Descriptor& d) { return (d.flags & O_ACCMODE) != O_WRONLY; }
  static bool Writable(const Descriptor& d) {
    return d.node != nullptr && (d.flags & O_ACCMODE) != O_RDONLY;
  }

  int Remember(Descriptor descriptor) {
    const int fd = next_++;
    open_[fd] = std::move(descriptor);
    return fd;
  }
  Descriptor* Find(int fd) {
    const auto it = open_.find(fd);
    return it == open_.end() ? nullptr : &it->second;
  }

  int Describe(const Node* node, struct stat* info) const {
    *info = {};
#ifndef _WIN32
    info->st_uid = geteuid();
    info->st_gid = getegid();
#endif
    if (node == nullptr) {
      info->st_mode = S_IFDIR | 0755;
      info->st_nlink = 2;
      return 0;
    }
    info->st_nlink = 1;
    info->st_mode = (devices_ ? S_IFCHR : S_IFREG) | node->mode;
    info->st_size =
        devices_ ? 0 : claimedLength_.value_or(static_cast<off_t>(node->content.size()));
    return 0;
  }

  std::map<std::string, std::shared_ptr<Node>> files_;
  std::map<int, Descriptor> open_;
  int next_ = 3;
  std::size_t readSize_ = 0;
  bool devices_ = false;
  std::optional<off_t> claimedLength_;
  int fifoFrom_ = -1;  // none
  int descriptions_ = 0;
};

}  // namespace dezaridu
