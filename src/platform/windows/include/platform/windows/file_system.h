// The host's file system behind the settings files' seam, on Windows.
#pragma once

#include <string>

#include "settings/file_system.h"

namespace dezaridu {

// Windows' files through Win32, binary always: the bytes are the game's own and nothing is
// translated (the C run-time's text mode would turn CR LF into LF and stop at a Ctrl-Z).
// Names are code page 437 bytes, turned into UTF-16 for Windows; `\` and `/` both separate.
// A failing call answers WindowsError(GetLastError()) (platform/windows/file_errors.h); what
// has no meaning on Windows answers as a POSIX host without it would, with std::errc. Every
// file is opened sharing reading, writing and deletion with other programs, so that the
// editor never keeps anyone else out of the game's files.
class WindowsFileSystem : public FileSystem {
 public:
  std::error_code Open(const std::string& path, const OpenOptions& options,
                       FileHandle* file) override;
  std::error_code OpenAt(FileHandle directory, const std::string& name, const OpenOptions& options,
                         FileHandle* file) override;
  std::error_code Read(FileHandle file, void* buffer, std::size_t size, std::size_t* got) override;
  std::error_code Write(FileHandle file, const void* data, std::size_t size,
                        std::size_t* put) override;
  std::error_code ReadAt(FileHandle file, void* buffer, std::size_t size, std::uint64_t offset,
                         std::size_t* got) override;
  std::error_code WriteAt(FileHandle file, const void* data, std::size_t size, std::uint64_t offset,
                          std::size_t* put) override;
  std::error_code Reserve(FileHandle file, std::uint64_t length) override;
  std::error_code SetBlocking(FileHandle file) override;
  std::error_code Sync(FileHandle file) override;
  std::error_code Truncate(FileHandle file, std::uint64_t length) override;
  std::error_code Close(FileHandle file) override;
  std::error_code StatOpen(FileHandle file, FileInfo* info) override;
  std::error_code Stat(const std::string& path, FileInfo* info) override;
  std::error_code StatLink(const std::string& path, FileInfo* info) override;
  std::error_code ReadLink(const std::string& path, std::string* target) override;
  std::error_code SetPermissions(FileHandle file, std::uint32_t permissions) override;
  std::error_code SetOwner(FileHandle file, std::uint32_t owner, std::uint32_t group) override;
  std::error_code RenameAt(FileHandle directory, const std::string& from,
                           const std::string& to) override;
  std::error_code UnlinkAt(FileHandle directory, const std::string& name) override;
  std::error_code ListAttributes(FileHandle file, std::vector<std::string>* names) override;
  std::error_code GetAttribute(FileHandle file, const std::string& name,
                               std::string* value) override;
  std::error_code SetAttribute(FileHandle file, const std::string& name,
                               const std::string& value) override;
  std::error_code ListDirectory(const std::string& path, std::vector<std::string>* names) override;
  const HostNames& NameRules() const override;
  // A file open here cannot be replaced: every handle on it is closed first.
  bool ReplacesOpenFiles() const override { return false; }
};

// The one WindowsFileSystem of the program (it holds no state).
FileSystem& RealFileSystem();

}  // namespace dezaridu
