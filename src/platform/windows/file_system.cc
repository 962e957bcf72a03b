// Windows' file calls behind the seam. Each call is made once; nothing on Windows is
// interrupted by a signal, so no call is ever interrupted. A handle is the address of the
// file's WindowsFile, made by the open and freed by the close.
#include "platform/windows/file_system.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>

#include "console/glyphs.h"
#include "platform/windows/file_errors.h"
#include "platform/windows/file_names.h"

namespace dezaridu {
namespace {

// The most one ReadFile or WriteFile is asked to move.
constexpr size_t kMaxTransfer = 1u << 30;

// Every open shares everything: another program may read, write, rename or delete the file
// meanwhile, as on POSIX.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// An open file, or a directory, which is only opened to name files in it.
struct WindowsFile {
  HANDLE handle;     // none for a directory
  std::string path;  // as given, in code page 437
  bool readable;
};

WindowsFile& FileOf(FileHandle file) { return *reinterpret_cast<WindowsFile*>(file.value()); }

std::error_code Fail(DWORD code) { return WindowsError(code); }

std::error_code FailLast() { return Fail(GetLastError()); }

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

// ERROR_INVALID_DRIVE when the path names a drive that does not exist. Windows itself
// reports that as a missing path, which would read "Path not found".
std::error_code CheckDrive(const std::wstring& path) {
  if (!HasDriveLetter(path)) return {};
  const wchar_t root[] = {path[0], L':', L'\\', 0};
  if (GetDriveTypeW(root) != DRIVE_NO_ROOT_DIR) return {};
  return Fail(ERROR_INVALID_DRIVE);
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
  if (!directory.empty() &&
      (!put(directory) || !put(HostFileNames().PathSeparatorAfter(directory)))) {
    return false;
  }
  if (!put(name)) return false;
  out[n] = L'\0';
  return true;
}

// The description of a file or directory. Windows has no owner ids in this sense (0 for
// both, so the save never changes them) and no permission bits but read-only.
void Describe(DWORD attributes, std::uint64_t size, DWORD links, FileInfo* info) {
  *info = {};
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    info->kind = FileKind::Directory;
    info->permissions = 0777;
  } else {
    info->permissions = (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0666;
  }
  info->size = size;
  info->links = links;
}

std::uint64_t Join64(DWORD high, DWORD low) {
  return (static_cast<std::uint64_t>(high) << 32) | low;
}

OVERLAPPED At(std::uint64_t where) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(where & 0xFFFFFFFF);
  at.OffsetHigh = static_cast<DWORD>(where >> 32);
  return at;
}

// Notes a file opened as `handle`: the new WindowsFile's address in `*file`.
std::error_code Opened(HANDLE handle, std::string path, bool readable, FileHandle* file) {
  auto* opened = new WindowsFile{handle, std::move(path), readable};
  *file = FileHandle(reinterpret_cast<std::intptr_t>(opened));
  return {};
}

}  // namespace

std::error_code WindowsFileSystem::Open(const std::string& path, const OpenOptions& options,
                                        FileHandle* file) {
  const std::wstring wide = Wide(path.empty() ? "." : path);
  if (const std::error_code error = CheckDrive(wide)) return error;
  if (options.directory) {
    // Files are made and replaced by their names on Windows: the directory is only
    // checked and remembered.
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return FailLast();
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return Fail(ERROR_DIRECTORY);
    return Opened(nullptr, path, false, file);
  }
  DWORD access = 0;
  switch (options.access) {
    case Access::Write:
      access = GENERIC_WRITE;
      break;
    case Access::ReadWrite:
      access = GENERIC_READ | GENERIC_WRITE;
      break;
    case Access::Read:
      access = GENERIC_READ;
      break;
  }
  DWORD disposition = OPEN_EXISTING;
  switch (options.creation) {
    case Creation::Existing:
      break;
    case Creation::IfMissing:
      disposition = OPEN_ALWAYS;
      break;
    case Creation::New:
      disposition = CREATE_NEW;
      break;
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
                    (disposition == OPEN_ALWAYS && GetLastError() != ERROR_ALREADY_EXISTS);
  try {
    return Opened(handle, path, (access & GENERIC_READ) != 0, file);
  } catch (...) {
    // No memory to note the open file: it is closed again, and a file made just now is
    // removed, so that nothing is left behind that nobody knows of.
    CloseHandle(handle);
    if (made) DeleteFileW(wide.c_str());
    throw;
  }
}

std::error_code WindowsFileSystem::OpenAt(FileHandle directory, const std::string& name,
                                          const OpenOptions& options, FileHandle* file) {
  return Open(HostFileNames().JoinPath(FileOf(directory).path, name), options, file);
}

std::error_code WindowsFileSystem::Read(FileHandle file, void* buffer, std::size_t size,
                                        std::size_t* got) {
  DWORD n = 0;
  if (!ReadFile(FileOf(file).handle, buffer, static_cast<DWORD>(std::min(size, kMaxTransfer)), &n,
                nullptr)) {
    const DWORD error = GetLastError();
    if (error != ERROR_HANDLE_EOF && error != ERROR_BROKEN_PIPE) return Fail(error);
    n = 0;
  }
  *got = n;
  return {};
}

std::error_code WindowsFileSystem::Write(FileHandle file, const void* data, std::size_t size,
                                         std::size_t* put) {
  DWORD n = 0;
  if (!WriteFile(FileOf(file).handle, data, static_cast<DWORD>(std::min(size, kMaxTransfer)), &n,
                 nullptr)) {
    return FailLast();
  }
  *put = n;
  return {};
}

std::error_code WindowsFileSystem::ReadAt(FileHandle file, void* buffer, std::size_t size,
                                          std::uint64_t offset, std::size_t* got) {
  const WindowsFile& open = FileOf(file);
  // Not open for reading: the answer POSIX gives, which tells the save there is nothing
  // to read back.
  if (!open.readable) return std::make_error_code(std::errc::bad_file_descriptor);
  OVERLAPPED at = At(offset);
  DWORD n = 0;
  if (!ReadFile(open.handle, buffer, static_cast<DWORD>(std::min(size, kMaxTransfer)), &n, &at)) {
    const DWORD error = GetLastError();
    if (error != ERROR_HANDLE_EOF) return Fail(error);
    n = 0;
  }
  *got = n;
  return {};
}

std::error_code WindowsFileSystem::WriteAt(FileHandle file, const void* data, std::size_t size,
                                           std::uint64_t offset, std::size_t* put) {
  OVERLAPPED at = At(offset);
  DWORD n = 0;
  if (!WriteFile(FileOf(file).handle, data, static_cast<DWORD>(std::min(size, kMaxTransfer)), &n,
                 &at)) {
    return FailLast();
  }
  *put = n;
  return {};
}

std::error_code WindowsFileSystem::Reserve(FileHandle file, std::uint64_t length) {
  HANDLE handle = FileOf(file).handle;
  // Setting an allocation below the file's length would cut the file: only ever grow it.
  FILE_STANDARD_INFO standard{};
  if (!GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard)) {
    return FailLast();
  }
  const auto reserved = static_cast<std::uint64_t>(
      std::max(standard.AllocationSize.QuadPart, standard.EndOfFile.QuadPart));
  if (length <= reserved) return {};
  FILE_ALLOCATION_INFO allocation{};
  allocation.AllocationSize.QuadPart = static_cast<LONGLONG>(length);
  if (SetFileInformationByHandle(handle, FileAllocationInfo, &allocation, sizeof allocation)) {
    return {};
  }
  const DWORD error = GetLastError();
  // A file system that cannot reserve room answers as POSIX's do; the write finds out.
  if (error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED ||
      error == ERROR_INVALID_PARAMETER || error == ERROR_CALL_NOT_IMPLEMENTED) {
    return std::make_error_code(std::errc::operation_not_supported);
  }
  return Fail(error);
}

// Nothing on Windows' file system waits (no FIFOs among its files).
std::error_code WindowsFileSystem::SetBlocking(FileHandle) { return {}; }

std::error_code WindowsFileSystem::Sync(FileHandle file) {
  HANDLE handle = FileOf(file).handle;
  // A directory's entries are made durable by the replace itself.
  if (handle == nullptr) return {};
  if (FlushFileBuffers(handle)) return {};
  const DWORD error = GetLastError();
  // What cannot be flushed answers as on POSIX: there is nothing to flush.
  if (error == ERROR_INVALID_FUNCTION || error == ERROR_INVALID_HANDLE) {
    return std::make_error_code(std::errc::invalid_argument);
  }
  return Fail(error);
}

std::error_code WindowsFileSystem::Truncate(FileHandle file, std::uint64_t length) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(length);
  if (!SetFileInformationByHandle(FileOf(file).handle, FileEndOfFileInfo, &end, sizeof end)) {
    return FailLast();
  }
  return {};
}

std::error_code WindowsFileSystem::Close(FileHandle file) {
  WindowsFile* open = &FileOf(file);
  HANDLE handle = open->handle;
  delete open;
  if (handle != nullptr && !CloseHandle(handle)) return FailLast();
  return {};
}

std::error_code WindowsFileSystem::StatOpen(FileHandle file, FileInfo* info) {
  const WindowsFile& open = FileOf(file);
  if (open.handle == nullptr) return Stat(open.path, info);
  BY_HANDLE_FILE_INFORMATION found{};
  if (!GetFileInformationByHandle(open.handle, &found)) return FailLast();
  Describe(found.dwFileAttributes, Join64(found.nFileSizeHigh, found.nFileSizeLow),
           found.nNumberOfLinks, info);
  return {};
}

std::error_code WindowsFileSystem::Stat(const std::string& path, FileInfo* info) {
  const std::wstring wide = Wide(path.empty() ? "." : path);
  if (const std::error_code error = CheckDrive(wide)) return error;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) return FailLast();
  Describe(data.dwFileAttributes, Join64(data.nFileSizeHigh, data.nFileSizeLow), 1, info);
  return {};
}

// A symbolic link describes itself, so that the save replaces the file it names and the
// link stays a link. (Stat, too, describes a link's own entry; it is only asked about
// directories and drives, where a link to a directory says it is one.)
std::error_code WindowsFileSystem::StatLink(const std::string& path, FileInfo* info) {
  if (const std::error_code error = Stat(path, info)) return error;
  const std::wstring wide = Wide(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 ||
      (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return {};
  }
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(wide.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return {};
  FindClose(search);
  if (found.dwReserved0 == IO_REPARSE_TAG_SYMLINK) {
    info->kind = FileKind::Link;
    info->permissions = 0777;
  }
  return {};
}

// The full path of the file a link finally names, as Windows resolves it.
std::error_code WindowsFileSystem::ReadLink(const std::string& path, std::string* target) {
  const std::wstring wide = Wide(path);
  if (const std::error_code error = CheckDrive(wide)) return error;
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
  return {};
}

// The only permission bit Windows has is read-only, and a file open for writing is not
// read-only; the replace keeps the old file's attributes itself.
std::error_code WindowsFileSystem::SetPermissions(FileHandle, std::uint32_t) { return {}; }

// Owner ids are 0 for every file here, so the save never asks to change them; the replace
// keeps the old file's owner and access list itself.
std::error_code WindowsFileSystem::SetOwner(FileHandle, std::uint32_t, std::uint32_t) { return {}; }

std::error_code WindowsFileSystem::RenameAt(FileHandle directory, const std::string& from,
                                            const std::string& to) {
  const std::string& in = FileOf(directory).path;
  const std::wstring source = FullPath(Wide(HostFileNames().JoinPath(in, from)));
  const std::wstring target = FullPath(Wide(HostFileNames().JoinPath(in, to)));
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
    return {};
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
  return {};
}

std::error_code WindowsFileSystem::UnlinkAt(FileHandle directory, const std::string& name) {
  // The save's clean-up removes its new file with this, also after memory ran out: the
  // name is put together in room of its own, and a name too long for that room is
  // refused rather than an exception thrown out of the clean-up.
  wchar_t path[kUnlinkRoom];
  if (!JoinWide(FileOf(directory).path, name, path, std::size(path))) {
    return std::make_error_code(std::errc::filename_too_long);
  }
  if (!DeleteFileW(path)) return FailLast();
  return {};
}

// Windows keeps what extended attributes are on POSIX (streams, the access list) with the
// file, and the replace carries them over itself: to the save there are none to copy.
std::error_code WindowsFileSystem::ListAttributes(FileHandle, std::vector<std::string>*) {
  return std::make_error_code(std::errc::not_supported);
}

std::error_code WindowsFileSystem::GetAttribute(FileHandle, const std::string&, std::string*) {
  return std::make_error_code(std::errc::not_supported);
}

std::error_code WindowsFileSystem::SetAttribute(FileHandle, const std::string&,
                                                const std::string&) {
  return std::make_error_code(std::errc::not_supported);
}

std::error_code WindowsFileSystem::ListDirectory(const std::string& path,
                                                 std::vector<std::string>* names) {
  const std::wstring pattern = Wide(HostFileNames().JoinPath(path.empty() ? "." : path, "*"));
  if (const std::error_code error = CheckDrive(pattern)) return error;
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
  return {};
}

const HostNames& WindowsFileSystem::NameRules() const { return HostFileNames(); }

FileSystem& RealFileSystem() {
  static WindowsFileSystem fs;
  return fs;
}

}  // namespace dezaridu
