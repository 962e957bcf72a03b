// The host's file system behind the settings files' seam, on Windows.
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "settings/file_system.h"

namespace dezaridu {

// Windows' files through Win32, binary always: the bytes are the game's own and nothing is
// translated (the C run-time's text mode would turn CR LF into LF and stop at a Ctrl-Z).
// Names are code page 437 bytes, turned into UTF-16 for Windows; `\` and `/` both separate.
// A failing call sets errno to WindowsError(GetLastError()) (settings/file_errors.h); what
// has no meaning on Windows answers as a POSIX host without it would. Every file is opened
// sharing reading, writing and deletion with other programs, so that the editor never
// keeps anyone else out of the game's files.
class WindowsFileSystem : public FileSystem {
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
  // A file open here cannot be replaced: every handle on it is closed first.
  bool ReplacesOpenFiles() const override { return false; }

 private:
  struct Entry {
    void* handle;      // none for a directory, which is only opened to name files in it
    std::string path;  // as given, in code page 437
    bool readable;
  };

  int Add(Entry entry);
  // The entry of `fd`, or null with errno set to EBADF.
  const Entry* Find(int fd);

  std::mutex mutex_;
  std::map<int, Entry> open_;
  int next_ = 3;
};

// The one WindowsFileSystem of the program.
FileSystem& RealFileSystem();

}  // namespace dezaridu
