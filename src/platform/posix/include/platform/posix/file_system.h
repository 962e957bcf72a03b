// The host's file system behind the settings files' seam.
#pragma once

#include "settings/file_system.h"

namespace dezaridu {

// The host's file system. A call interrupted by a signal fails with EINTR, as the host's
// does; RetryInterrupted (interrupted.h) decides whether it is made again.
class PosixFileSystem : public FileSystem {
 public:
  int Open(const std::string& path, int flags, mode_t mode) override;
  int OpenAt(int directory, const std::string& name, int flags, mode_t mode) override;
  ssize_t Read(int fd, void* buffer, size_t size) override;
  ssize_t Write(int fd, const void* data, size_t size) override;
  ssize_t Pread(int fd, void* buffer, size_t size, off_t offset) override;
  ssize_t Pwrite(int fd, const void* data, size_t size, off_t offset) override;
  int Fallocate(int fd, off_t length) override;
  int ClearNonBlocking(int fd) override;
  int Fsync(int fd) override;
  int Ftruncate(int fd, off_t length) override;
  int Close(int fd) override;
  int Fstat(int fd, struct stat* info) override;
  int Stat(const std::string& path, struct stat* info) override;
  int Lstat(const std::string& path, struct stat* info) override;
  int ReadLink(const std::string& path, std::string* target) override;
  int Fchmod(int fd, mode_t mode) override;
  int Fchown(int fd, uid_t owner, gid_t group) override;
  int RenameAt(int directory, const std::string& from, const std::string& to) override;
  int UnlinkAt(int directory, const std::string& name) override;
  int ListAttributes(int fd, std::vector<std::string>* names) override;
  int GetAttribute(int fd, const std::string& name, std::string* value) override;
  int SetAttribute(int fd, const std::string& name, const std::string& value) override;
  int ListDirectory(const std::string& path, std::vector<std::string>* names) override;
};

// The one PosixFileSystem of the program (it holds no state).
FileSystem& RealFileSystem();

}  // namespace dezaridu
