// The host's file system behind the settings files' seam.
#pragma once

#include "settings/file_system.h"

namespace dezaridu {

// The host's file system: a handle is a descriptor, an error errno (PosixError). A call
// interrupted by a signal fails with std::errc::interrupted, as the host's does;
// RetryInterrupted (settings/interrupted.h) decides whether it is made again.
class PosixFileSystem : public FileSystem {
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
};

// The one PosixFileSystem of the program (it holds no state).
FileSystem& RealFileSystem();

}  // namespace dezaridu
