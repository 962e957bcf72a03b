// Windows' file calls behind the seam. Each call is made once; nothing on Windows is
// interrupted by a signal, so no call ever fails with EINTR.
#include "platform/windows/file_system.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>

#include "console/glyphs.h"
#include "settings/file_errors.h"
#include "settings/file_names.h"

namespace dezaridu {
namespace {

// The most one ReadFile or WriteFile is asked to move.
constexpr size_t kMaxTransfer = 1u << 30;

// Every open shares everything: another program may read, write, rename or delete the file
// meanwhile, as on POSIX.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

int Fail(DWORD code) {
  errno = WindowsError(code);
  return -1;
}

int FailLast() { return Fail(GetLastError()); }

// The room UnlinkAt puts a name together in: the longest path Windows takes.
constexpr std::size_t kUnlinkRoom = 32768;

// A byte of a code page 437 name in UTF-16: ASCII as it is, the bytes 128-255 as the
// characters code page 437 gives them.
wchar_t WideChar(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x80 ? static_cast<wchar_t>(byte) : static_cast<wchar_t>(Cp437Unicode(byte));
}

std::wstring Wide(const std::string& name) {
  std::wstring wide;
  wide.reserve(name.size());
  for (const char c : name) wide += WideChar(c);
  return wide;
}

// A UTF-16 name in code page 437; a character it cannot hold becomes '?'.
std::string Narrow(const wchar_t* name) {
  std::string narrow;
  for (; *name != 0; ++name) {
    const auto c = static_cast<char16_t>(*name);
    if (c < 0x80) {
      narrow += static_cast<char>(c);
    } else {
      const std::optional<std::uint8_t> byte = Cp437Typed(c);
      narrow += byte ? static_cast<char>(*byte) : '?';
    }
  }
  return narrow;
}

bool HasDriveLetter(const std::wstring& path) {
  return path.size() >= 2 && path[1] == L':' &&
         ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'));
}

// False, with errno set, when the path names a drive that does not exist. Windows itself
// reports that as a missing path, which would read "Path not found".
bool DriveExists(const std::wstring& path) {
  if (!HasDriveLetter(path)) return true;
  const wchar_t root[] = {path[0], L':', L'\\', 0};
  if (GetDriveTypeW(root) != DRIVE_NO_ROOT_DIR) return true;
  Fail(ERROR_INVALID_DRIVE);
  return false;
}

// The full path of `path`, which the replace needs (it is given relative ones); `path`
// itself when that cannot be made.
std::wstring FullPath(const std::wstring& path) {
  const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  const DWORD n = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (n == 0 || n >= size) return path;
  full.resize(n);
  return full;
}

// JoinPath and Wide into `out` (room for `room` characters and the terminating NUL),
// without allocating; false when it does not fit.
bool JoinWide(std::string_view directory, std::string_view name, wchar_t* out, std::size_t room) {
  if (room == 0) return false;
  std::size_t n = 0;
  const auto put = [&](std::string_view text) {
    for (const char c : text) {
      if (n + 1 >= room) return false;
      out[n++] = WideChar(c);
    }
    return true;
  };
  if (!directory.empty() && (!put(directory) || !put(PathSeparatorAfter(directory)))) {
    return false;
  }
  if (!put(name)) return false;
  out[n] = L'\0';
  return true;
}

// The stat(2) description of a file or directory. Windows has no owner ids in this sense
// (0 for both, so the save never changes them) and no mode bits but read-only.
void Describe(DWORD attributes, std::uint64_t size, DWORD links, struct stat* info) {
  *info = {};
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    info->st_mode = S_IFDIR | 0777;
  } else {
    info->st_mode = S_IFREG | ((attributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0666);
  }
  info->st_size = static_cast<off_t>(size);
  info->st_nlink = static_cast<decltype(info->st_nlink)>(std::min<DWORD>(links, 0x7FFF));
}

std::uint64_t Join64(DWORD high, DWORD low) {
  return (static_cast<std::uint64_t>(high) << 32) | low;
}

OVERLAPPED At(off_t offset) {
  OVERLAPPED at{};
  const auto where = static_cast<std::uint64_t>(offset);
  at.Offset = static_cast<DWORD>(where & 0xFFFFFFFF);
  at.OffsetHigh = static_cast<DWORD>(where >> 32);
  return at;
}

}  // namespace

int WindowsFileSystem::Add(Entry entry) {
  const std::lock_guard<std::mutex> lock(mutex_);
  const int fd = next_++;
  open_.emplace(fd, std::move(entry));
  return fd;
}

const WindowsFileSystem::Entry* WindowsFileSystem::Find(int fd) {
  const std::lock_guard<std::mutex> lock(mutex_);
  const auto it = open_.find(fd);
  if (it == open_.end()) {
    errno = EBADF;
    return nullptr;
  }
  return &it->second;
}

int WindowsFileSystem::Open(const std::string& path, int flags, mode_t) {
  const std::wstring wide = Wide(path.empty() ? "." : path);
  if (!DriveExists(wide)) return -1;
  if ((flags & (O_DIRECTORY | O_PATH)) != 0) {
    // Files are made and replaced by their names on Windows: the directory is only
    // checked and remembered.
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return FailLast();
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return Fail(ERROR_DIRECTORY);
    return Add({nullptr, path, false});
  }
  DWORD access = 0;
  switch (flags & O_ACCMODE) {
    case O_WRONLY:
      access = GENERIC_WRITE;
      break;
    case O_RDWR:
      access = GENERIC_READ | GENERIC_WRITE;
      break;
    default:
      access = GENERIC_READ;
      break;
  }
  DWORD disposition = OPEN_EXISTING;
  if ((flags & O_CREAT) != 0) {
    if ((flags & O_EXCL) != 0) {
      disposition = CREATE_NEW;
    } else {
      disposition = (flags & O_TRUNC) != 0 ? CREATE_ALWAYS : OPEN_ALWAYS;
    }
  } else if ((flags & O_TRUNC) != 0) {
    disposition = TRUNCATE_EXISTING;
  }
  // Windows refuses to write a read-only file itself; asked here first, so that it is
  // refused the same way for every user (wine run as root would let root write it).
  if ((access & GENERIC_WRITE) != 0) {
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      return Fail(ERROR_ACCESS_DENIED);
    }
  }
  // Not inherited by programs started later (no security attributes), as close-on-exec.
  HANDLE handle = CreateFileW(wide.c_str(), access, kShareAll, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return FailLast();
  const bool made = disposition == CREATE_NEW ||
                    (disposition != OPEN_EXISTING && disposition != TRUNCATE_EXISTING &&
                     GetLastError() != ERROR_ALREADY_EXISTS);
  try {
    return Add({handle, path, (access & GENERIC_READ) != 0});
  } catch (...) {
    // No memory to note the open file: it is closed again, and a file made just now is
    // removed, so that nothing is left behind that nobody knows of.
    CloseHandle(handle);
    if (made) DeleteFileW(wide.c_str());
    throw;
  }
}

int WindowsFileSystem::OpenAt(int directory, const std::string& name, int flags, mode_t mode) {
  const Entry* entry = Find(directory);
  if (entry == nullptr) return -1;
  return Open(JoinPath(entry->path, name), flags, mode);
}

ssize_t WindowsFileSystem::Read(int fd, void* buffer, size_t size) {
  const Entry* entry = Find(fd);
  if (entry == nullptr) return -1;
  DWORD got = 0;
  if (!ReadFile(entry->handle, buffer, static_cast<DWORD>(std::min(size, kMaxTransfer)), &got,
                nullptr)) {
    const DWORD error = GetLastError();
    if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return 0;
    return Fail(error);
  }
  return static_cast<ssize_t>(got);
}

ssize_t WindowsFileSystem::Write(int fd, const void* data, size_t size) {
  const Entry* entry = Find(fd);
  if (entry == nullptr) return -1;
  DWORD put = 0;
  if (!WriteFile(entry->handle, data, static_cast<DWORD>(std::min(size, kMaxTransfer)), &put,
                 nullptr)) {
    return FailLast();
  }
  return static_cast<ssize_t>(put);
}

ssize_t WindowsFileSystem::Pread(int fd, void* buffer, size_t size, off_t offset) {
  const Entry* entry = Find(fd);
  if (entry == nullptr) return -1;
  // Not open for reading: the answer POSIX gives, which tells the save there is nothing
  // to read back.
  if (!entry->readable) {
    errno = EBADF;
    return -1;
  }
  OVERLAPPED at = At(offset);
  DWORD got = 0;
  if (!ReadFile(entry->handle, buffer, static_cast<DWORD>(std::min(size, kMaxTransfer)), &got,
                &at)) {
    const DWORD error = GetLastError();
    if (error == ERROR_HANDLE_EOF) return 0;
    return Fail(error);
  }
  return static_cast<ssize_t>(got);
}

ssize_t WindowsFileSystem::Pwrite(int fd, const void* data, size_t size, off_t offset) {
  const Entry* entry = Find(fd);
  if (entry == nullptr) return -1;
  OVERLAPPED at = At(offset);
  DWORD put = 0;
  if (!WriteFile(entry->handle, data, static_cast<DWORD>(std::min(size, kMaxTransfer)), &put,
                 &at)) {
    return FailLast();
  }
  return static_cast<ssize_t>(put);
}

int WindowsFileSystem::Fallocate(int fd, off_t length) {
  const Entry* entry = Find(fd);
  if (entry == nullptr) return -1;
  // Setting an allocation below the file's length would cut the file: only ever grow it.
  FILE_STANDARD_INFO standard{};
  if (!GetFileInformationByHandleEx(entry->handle, FileStandardInfo, &standard, sizeof standard)) {
    return FailLast();
  }
  if (length <= std::max(standard.AllocationSize.QuadPart, standard.EndOfFile.QuadPart)) return 0;
  FILE_ALLOCATION_INFO allocation{};
  allocation.AllocationSize.QuadPart = length;
  if (SetFileInformationByHandle(entry->handle, FileAllocationInfo, &allocation,
                                 sizeof allocation)) {
    return 0;
  }
  const DWORD error = GetLastError();
  // A file system that cannot reserve room answers as POSIX's do; the write finds out.
  if (error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED ||
      error == ERROR_INVALID_PARAMETER || error == ERROR_CALL_NOT_IMPLEMENTED) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return Fail(error);
}

// Nothing on Windows' file system waits (no FIFOs among its files).
int WindowsFileSystem::ClearNonBlocking(int fd) { return Find(fd) == nullptr ? -1 : 0; }

int WindowsFileSystem::Fsync(int fd) {
  const Entry* entry = Find(fd);
  if (entry == nullptr) return -1;
  // A directory's entries are made durable by the replace itself.
  if (entry->handle == nullptr) return 0;
  if (FlushFileBuffers(entry->handle)) return 0;
  const DWORD error = GetLastError();
  // What cannot be flushed answers as on POSIX: there is nothing to flush.
  if (error == ERROR_INVALID_FUNCTION || error == ERROR_INVALID_HANDLE) {
    errno = EINVAL;
    return -1;
  }
  return Fail(error);
}

int WindowsFileSystem::Ftruncate(int fd, off_t length) {
  const Entry* entry = Find(fd);
  if (entry == nullptr) return -1;
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = length;
  if (!SetFileInformationByHandle(entry->handle, FileEndOfFileInfo, &end, sizeof end)) {
    return FailLast();
  }
  return 0;
}

int WindowsFileSystem::Close(int fd) {
  HANDLE handle = nullptr;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto it = open_.find(fd);
    if (it == open_.end()) {
      errno = EBADF;
      return -1;
    }
    handle = it->second.handle;
    open_.erase(it);
  }
  if (handle != nullptr && !CloseHandle(handle)) return FailLast();
  return 0;
}

int WindowsFileSystem::Fstat(int fd, struct stat* info) {
  const Entry* entry = Find(fd);
  if (entry == nullptr) return -1;
  if (entry->handle == nullptr) return Stat(entry->path, info);
  BY_HANDLE_FILE_INFORMATION file{};
  if (!GetFileInformationByHandle(entry->handle, &file)) return FailLast();
  Describe(file.dwFileAttributes, Join64(file.nFileSizeHigh, file.nFileSizeLow),
           file.nNumberOfLinks, info);
  return 0;
}

int WindowsFileSystem::Stat(const std::string& path, struct stat* info) {
  const std::wstring wide = Wide(path.empty() ? "." : path);
  if (!DriveExists(wide)) return -1;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) return FailLast();
  Describe(data.dwFileAttributes, Join64(data.nFileSizeHigh, data.nFileSizeLow), 1, info);
  return 0;
}

// A symbolic link describes itself, so that the save replaces the file it names and the
// link stays a link. (Stat, too, describes a link's own entry; it is only asked about
// directories and drives, where a link to a directory says it is one.)
int WindowsFileSystem::Lstat(const std::string& path, struct stat* info) {
  if (Stat(path, info) != 0) return -1;
  const std::wstring wide = Wide(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 ||
      (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return 0;
  }
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(wide.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  FindClose(search);
  if (found.dwReserved0 == IO_REPARSE_TAG_SYMLINK) info->st_mode = S_IFLNK | 0777;
  return 0;
}

// The full path of the file a link finally names, as Windows resolves it.
int WindowsFileSystem::ReadLink(const std::string& path, std::string* target) {
  const std::wstring wide = Wide(path);
  if (!DriveExists(wide)) return -1;
  HANDLE file = CreateFileW(wide.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FailLast();
  std::wstring resolved(MAX_PATH, L'\0');
  DWORD n = 0;
  for (;;) {
    n = GetFinalPathNameByHandleW(file, resolved.data(), static_cast<DWORD>(resolved.size()),
                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n < resolved.size()) break;
    resolved.resize(n + 1);
  }
  const DWORD error = GetLastError();
  CloseHandle(file);
  if (n == 0) return Fail(error);
  resolved.resize(n);
  // "\\?\C:\..." and "\\?\UNC\HOST\SHARE\...": the plain forms.
  if (resolved.starts_with(L"\\\\?\\UNC\\")) {
    resolved = L"\\\\" + resolved.substr(8);
  } else if (resolved.starts_with(L"\\\\?\\")) {
    resolved = resolved.substr(4);
  }
  *target = Narrow(resolved.c_str());
  return 0;
}

// The only mode bit Windows has is read-only, and a file open for writing is not read-only;
// the replace keeps the old file's attributes itself.
int WindowsFileSystem::Fchmod(int fd, mode_t) { return Find(fd) == nullptr ? -1 : 0; }

// Owner ids are 0 for every file here, so the save never asks to change them; the replace
// keeps the old file's owner and access list itself.
int WindowsFileSystem::Fchown(int fd, uid_t, gid_t) { return Find(fd) == nullptr ? -1 : 0; }

int WindowsFileSystem::RenameAt(int directory, const std::string& from, const std::string& to) {
  const Entry* entry = Find(directory);
  if (entry == nullptr) return -1;
  const std::wstring source = FullPath(Wide(JoinPath(entry->path, from)));
  const std::wstring target = FullPath(Wide(JoinPath(entry->path, to)));
  // The old file's attributes first on the new one, so that either holds them whatever
  // happens (wine's replace does not carry them over; Windows' does as well). Read-only
  // stays out: the old file is not read-only, it was opened for writing.
  const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                     FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  const DWORD old = GetFileAttributesW(target.c_str());
  if (old != INVALID_FILE_ATTRIBUTES && (old & kept) != 0 &&
      !SetFileAttributesW(source.c_str(), old & kept)) {
    return FailLast();
  }
  // The new file takes the old one's place and with it the old one's attributes, access
  // list, owner and streams.
  if (ReplaceFileW(target.c_str(), source.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                   nullptr, nullptr)) {
    return 0;
  }
  const DWORD error = GetLastError();
  // No old file any more (FILE_NOT_FOUND), or it was taken away but the new file could not
  // be named in its place (UNABLE_TO_MOVE_REPLACEMENT): the new one simply moves there.
  if (error != ERROR_FILE_NOT_FOUND && error != ERROR_UNABLE_TO_MOVE_REPLACEMENT) {
    return Fail(error);
  }
  if (!MoveFileExW(source.c_str(), target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return FailLast();
  }
  return 0;
}

int WindowsFileSystem::UnlinkAt(int directory, const std::string& name) {
  const Entry* entry = Find(directory);
  if (entry == nullptr) return -1;
  // The save's clean-up removes its new file with this, also after memory ran out: the
  // name is put together in room of its own, and a name too long for that room is
  // refused rather than an exception thrown out of the clean-up.
  wchar_t path[kUnlinkRoom];
  if (!JoinWide(entry->path, name, path, std::size(path))) {
    errno = ENAMETOOLONG;
    return -1;
  }
  if (!DeleteFileW(path)) return FailLast();
  return 0;
}

// Windows keeps what extended attributes are on POSIX (streams, the access list) with the
// file, and the replace carries them over itself: to the save there are none to copy.
int WindowsFileSystem::ListAttributes(int, std::vector<std::string>*) {
  errno = ENOTSUP;
  return -1;
}

int WindowsFileSystem::GetAttribute(int, const std::string&, std::string*) {
  errno = ENOTSUP;
  return -1;
}

int WindowsFileSystem::SetAttribute(int, const std::string&, const std::string&) {
  errno = ENOTSUP;
  return -1;
}

int WindowsFileSystem::ListDirectory(const std::string& path, std::vector<std::string>* names) {
  const std::wstring pattern = Wide(JoinPath(path.empty() ? "." : path, "*"));
  if (!DriveExists(pattern)) return -1;
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return FailLast();
  names->clear();
  do {
    const std::string name = Narrow(found.cFileName);
    if (name != "." && name != "..") names->push_back(name);
  } while (FindNextFileW(search, &found));
  const DWORD error = GetLastError();
  FindClose(search);
  if (error != ERROR_NO_MORE_FILES) return Fail(error);
  return 0;
}

FileSystem& RealFileSystem() {
  static WindowsFileSystem fs;
  return fs;
}

}  // namespace dezaridu
