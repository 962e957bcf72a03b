// The narrow set of file system calls the settings files make. Everything goes through it,
// so a test can make any one call fail with any error. It speaks in our own terms: a handle,
// a description of the file, open options and an error with its host's category; each host
// gives them their meaning in its own folder (platform/).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

namespace dezaridu {

class HostNames;

// A file or directory open through a FileSystem, as that file system knows it (a
// descriptor, a handle); only the file system that opened it can use it.
class FileHandle {
 public:
  constexpr FileHandle() = default;
  constexpr explicit FileHandle(std::intptr_t value) : value_(value) {}

  constexpr std::intptr_t value() const { return value_; }
  // False for the handle of nothing: never opened, or closed.
  constexpr bool IsOpen() const { return value_ != kNone; }
  friend constexpr bool operator==(FileHandle, FileHandle) = default;

 private:
  static constexpr std::intptr_t kNone = -1;
  std::intptr_t value_ = kNone;
};

enum class FileKind { Regular, Directory, CharacterDevice, BlockDevice, Fifo, Socket, Link };

// What the settings files ask about a file. Sizes are 64-bit on every host.
struct FileInfo {
  FileKind kind = FileKind::Regular;
  std::uint64_t size = 0;         // bytes; meaningful for an ordinary file
  std::uint64_t links = 1;        // the names it has (0: removed while open)
  std::uint32_t permissions = 0;  // the 07777 bits of POSIX; on Windows 0444 or 0666
  std::uint32_t owner = 0;        // ids; 0 on a host without them
  std::uint32_t group = 0;
};

enum class Access { Read, Write, ReadWrite };
enum class Creation {
  Existing,   // a missing file is an error
  IfMissing,  // a missing file is made
  New,        // the file is made; an existing one is an error
};

struct OpenOptions {
  Access access = Access::Read;
  Creation creation = Creation::Existing;
  std::uint32_t permissions = 0666;  // of a file this open makes, less the host's mask
  bool directory = false;            // only a directory opens
  // A directory opened only to make and replace names in it, which may be searched but
  // not read (it cannot be flushed then).
  bool searchOnly = false;
};

// Each call answers with an empty error, or the host's error (or one of std::errc where
// the call has no meaning on the host); what it gives back through a pointer is set only
// when it succeeds. Opening never blocks: a FIFO opens at once, and its reads and writes do
// not wait until SetBlocking.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The handle is never inherited by programs started later and never becomes a
  // controlling terminal.
  virtual std::error_code Open(const std::string& path, const OpenOptions& options,
                               FileHandle* file) = 0;
  // `name` inside the directory open as `directory`, as Open does.
  virtual std::error_code OpenAt(FileHandle directory, const std::string& name,
                                 const OpenOptions& options, FileHandle* file) = 0;
  // From the position: `*got` is 0 at the end of the file.
  virtual std::error_code Read(FileHandle file, void* buffer, std::size_t size,
                               std::size_t* got) = 0;
  // At the position: may write fewer bytes than given.
  virtual std::error_code Write(FileHandle file, const void* data, std::size_t size,
                                std::size_t* put) = 0;
  // From `offset`: `*got` is 0 at the end of the file.
  virtual std::error_code ReadAt(FileHandle file, void* buffer, std::size_t size,
                                 std::uint64_t offset, std::size_t* got) = 0;
  // At `offset`: may write fewer bytes than given.
  virtual std::error_code WriteAt(FileHandle file, const void* data, std::size_t size,
                                  std::uint64_t offset, std::size_t* put) = 0;
  // Reserves room for the bytes 0 to `length` without changing the file's length.
  virtual std::error_code Reserve(FileHandle file, std::uint64_t length) = 0;
  // Makes reads and writes wait again, so that a device is written as usual.
  virtual std::error_code SetBlocking(FileHandle file) = 0;
  // Makes what was written durable.
  virtual std::error_code Sync(FileHandle file) = 0;
  // Sets the file's length.
  virtual std::error_code Truncate(FileHandle file, std::uint64_t length) = 0;
  // The handle is gone afterwards whatever the result.
  virtual std::error_code Close(FileHandle file) = 0;
  // What the open file is.
  virtual std::error_code StatOpen(FileHandle file, FileInfo* info) = 0;
  // Follows symbolic links.
  virtual std::error_code Stat(const std::string& path, FileInfo* info) = 0;
  // A symbolic link describes itself.
  virtual std::error_code StatLink(const std::string& path, FileInfo* info) = 0;
  // Where the symbolic link at `path` leads, whatever its length.
  virtual std::error_code ReadLink(const std::string& path, std::string* target) = 0;
  // The 07777 bits, where the host has them.
  virtual std::error_code SetPermissions(FileHandle file, std::uint32_t permissions) = 0;
  // The owner and group ids, where the host has them.
  virtual std::error_code SetOwner(FileHandle file, std::uint32_t owner, std::uint32_t group) = 0;
  // Within the directory open as `directory`: replaces `to` in one step.
  virtual std::error_code RenameAt(FileHandle directory, const std::string& from,
                                   const std::string& to) = 0;
  // Removes the file `name` of the directory open as `directory`.
  virtual std::error_code UnlinkAt(FileHandle directory, const std::string& name) = 0;
  // The names of the file's extended attributes.
  virtual std::error_code ListAttributes(FileHandle file, std::vector<std::string>* names) = 0;
  // An extended attribute's value, whatever its length.
  virtual std::error_code GetAttribute(FileHandle file, const std::string& name,
                                       std::string* value) = 0;
  // Gives the file an extended attribute.
  virtual std::error_code SetAttribute(FileHandle file, const std::string& name,
                                       const std::string& value) = 0;
  // The entry names of a directory ("" is the current one), without "." and "..".
  virtual std::error_code ListDirectory(const std::string& path,
                                        std::vector<std::string>* names) = 0;

  // How the host this file system stands for names files (settings/file_names.h).
  virtual const HostNames& NameRules() const = 0;
  // False on a host where a file that is open cannot be replaced (Windows): the save then
  // closes the old file before it puts the new one in its place.
  virtual bool ReplacesOpenFiles() const { return true; }
};

// Owns one open handle. Whatever is still open when it goes away is closed, errors
// ignored: that is how a fatal error on the way out leaves no file open.
class OpenFile {
 public:
  OpenFile() = default;
  OpenFile(FileSystem& fs, FileHandle handle) : fs_(&fs), handle_(handle) {}
  OpenFile(OpenFile&& other) noexcept : fs_(other.fs_), handle_(other.handle_) {
    other.handle_ = {};
  }
  OpenFile& operator=(OpenFile&& other) noexcept;
  ~OpenFile();

  // The handle; not open once closed.
  FileHandle handle() const { return handle_; }
  // The file system it was opened through.
  FileSystem& fs() const { return *fs_; }
  // Closes it: the error of a failed close (the handle is gone either way).
  std::error_code Close();

 private:
  FileSystem* fs_ = nullptr;
  FileHandle handle_;
};

}  // namespace dezaridu
