// The narrow set of file system calls the settings files make. Everything goes through it,
// so a test can make any one call fail with any error number.
#pragma once

#include <string>
#include <vector>

#include "settings/posix_names.h"

namespace dezaridu {

// POSIX-shaped calls: each returns -1 and sets errno on failure, as the call it stands for.
// errno carries the host's error number (file_errors.h tells how a Windows error travels).
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // open(2); the descriptor is close-on-exec and never becomes a controlling terminal.
  virtual int Open(const std::string& path, int flags, mode_t mode) = 0;
  // openat(2): `name` inside the directory open as `directory`, as Open does.
  virtual int OpenAt(int directory, const std::string& name, int flags, mode_t mode) = 0;
  // read(2): 0 at the end of the file.
  virtual ssize_t Read(int fd, void* buffer, size_t size) = 0;
  // write(2): may write fewer bytes than given.
  virtual ssize_t Write(int fd, const void* data, size_t size) = 0;
  // pread(2): from `offset`, 0 at the end of the file.
  virtual ssize_t Pread(int fd, void* buffer, size_t size, off_t offset) = 0;
  // pwrite(2): at `offset`; may write fewer bytes than given.
  virtual ssize_t Pwrite(int fd, const void* data, size_t size, off_t offset) = 0;
  // fallocate(2) with FALLOC_FL_KEEP_SIZE: reserves room for the bytes 0 to `length`
  // without changing the file's length.
  virtual int Fallocate(int fd, off_t length) = 0;
  // Clears O_NONBLOCK (fcntl(2)), so that a device is written as usual.
  virtual int ClearNonBlocking(int fd) = 0;
  // fsync(2).
  virtual int Fsync(int fd) = 0;
  // ftruncate(2).
  virtual int Ftruncate(int fd, off_t length) = 0;
  // close(2); the descriptor is gone afterwards whatever the result.
  virtual int Close(int fd) = 0;
  // fstat(2).
  virtual int Fstat(int fd, struct stat* info) = 0;
  // stat(2): follows symbolic links.
  virtual int Stat(const std::string& path, struct stat* info) = 0;
  // lstat(2): a symbolic link describes itself.
  virtual int Lstat(const std::string& path, struct stat* info) = 0;
  // readlink(2) into `target`, whatever its length.
  virtual int ReadLink(const std::string& path, std::string* target) = 0;
  // fchmod(2).
  virtual int Fchmod(int fd, mode_t mode) = 0;
  // fchown(2); -1 leaves that id as it is.
  virtual int Fchown(int fd, uid_t owner, gid_t group) = 0;
  // renameat(2) within the directory open as `directory`: replaces `to` in one step.
  virtual int RenameAt(int directory, const std::string& from, const std::string& to) = 0;
  // unlinkat(2) of a file in the directory open as `directory`.
  virtual int UnlinkAt(int directory, const std::string& name) = 0;
  // flistxattr(2): the names of the file's extended attributes.
  virtual int ListAttributes(int fd, std::vector<std::string>* names) = 0;
  // fgetxattr(2) into `value`, whatever its length.
  virtual int GetAttribute(int fd, const std::string& name, std::string* value) = 0;
  // fsetxattr(2).
  virtual int SetAttribute(int fd, const std::string& name, const std::string& value) = 0;
  // The entry names of a directory ("" is the current one), without "." and "..".
  virtual int ListDirectory(const std::string& path, std::vector<std::string>* names) = 0;

  // False on a host where a file that is open cannot be replaced (Windows): the save then
  // closes the old file before it puts the new one in its place.
  virtual bool ReplacesOpenFiles() const { return true; }
};

// Owns one open descriptor. Whatever is still open when it goes away is closed, errors
// ignored: that is how a fatal error on the way out leaves no file open.
class OpenFile {
 public:
  OpenFile() = default;
  OpenFile(FileSystem& fs, int fd) : fs_(&fs), fd_(fd) {}
  OpenFile(OpenFile&& other) noexcept : fs_(other.fs_), fd_(other.fd_) { other.fd_ = -1; }
  OpenFile& operator=(OpenFile&& other) noexcept;
  ~OpenFile();

  // The descriptor, -1 once closed.
  int fd() const { return fd_; }
  // The file system it was opened through.
  FileSystem& fs() const { return *fs_; }
  // Closes it: 0, or the error number of a failed close (the descriptor is gone either way).
  int Close();

 private:
  FileSystem* fs_ = nullptr;
  int fd_ = -1;
};

}  // namespace dezaridu
