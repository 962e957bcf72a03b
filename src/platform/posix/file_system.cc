// The host's file system calls, each made once: callers decide about interruptions.
// Offsets and lengths travel as 64-bit numbers; a host whose off_t is narrower refuses
// what does not fit rather than cut it (a 32-bit build without large-file support).
#include "platform/posix/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/falloc.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <utility>

#include "platform/posix/describe_fd.h"
#include "platform/posix/file_errors.h"
#include "platform/posix/file_names.h"

// Every build uses 64-bit file offsets and times (_FILE_OFFSET_BITS=64, _TIME_BITS=64, set
// by the build): a 32-bit host must see a file of 3 GB, or one dated after 2038, as any other.
static_assert(sizeof(off_t) == 8, "build with _FILE_OFFSET_BITS=64");

namespace dezaridu {
namespace {

// A handle holds the descriptor that Opened stored, so the cast gives it back unchanged.
int Fd(FileHandle file) { return static_cast<int>(file.value()); }

// The error of the call that just failed.
std::error_code LastError() { return PosixError(errno); }

// 0 from a call that returns 0 or -1.
std::error_code Result(int result) { return result == 0 ? std::error_code() : LastError(); }

// The count of a call that returns one, or -1.
std::error_code Counted(ssize_t result, std::size_t* count) {
  // A failing call returns -1 with errno set; `*count` is written only on success and otherwise
  // keeps its old value.
  if (result < 0) return LastError();
  *count = static_cast<std::size_t>(result);
  return {};
}

// `value` as the host's off_t; false when it does not fit.
bool ToOffset(std::uint64_t value, off_t* offset) {
  // The check is made in unsigned 64 bits because a value above off_t's maximum would turn
  // negative in the cast: 2^63 is greater than 2^63-1, so it is refused rather than passed on as a
  // negative offset.
  if (value > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return false;
  *offset = static_cast<off_t>(value);
  return true;
}

// An offset or length that off_t cannot hold is reported as EFBIG, the errno the host gives for a
// file grown past its limit.
std::error_code TooLarge() { return PosixError(EFBIG); }

int Flags(const OpenOptions& options) {
  // Never blocking, so that a FIFO is found out instead of waited on; close-on-exec; never a
  // controlling terminal.
  int flags = O_CLOEXEC | O_NOCTTY;
  // A directory ignores `access` and `creation`; with `searchOnly` it is an O_PATH descriptor,
  // which can serve as the base of openat or fstat but cannot be read or listed.
  if (options.directory) {
    return flags | O_DIRECTORY | (options.searchOnly ? O_PATH : O_RDONLY);
  }
  // Only non-directories open non-blocking; SetBlocking can clear the flag once the open has shown
  // the file is no FIFO.
  flags |= O_NONBLOCK;
  switch (options.access) {
    case Access::Read:
      flags |= O_RDONLY;
      break;
    case Access::Write:
      flags |= O_WRONLY;
      break;
    case Access::ReadWrite:
      flags |= O_RDWR;
      break;
  }
  switch (options.creation) {
    case Creation::Existing:
      break;
    case Creation::IfMissing:
      flags |= O_CREAT;
      break;
    // With O_EXCL the open fails with EEXIST when the name already exists, even as a link that
    // points nowhere.
    case Creation::New:
      flags |= O_CREAT | O_EXCL;
      break;
  }
  return flags;
}

// `*file` is set only on success.
std::error_code Opened(int fd, FileHandle* file) {
  if (fd < 0) return LastError();
  *file = FileHandle(fd);
  return {};
}

// S_ISLNK can hold only for an lstat result; any type not tested here is reported as Regular.
FileKind KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return FileKind::Directory;
  if (S_ISCHR(mode)) return FileKind::CharacterDevice;
  if (S_ISBLK(mode)) return FileKind::BlockDevice;
  if (S_ISFIFO(mode)) return FileKind::Fifo;
  if (S_ISSOCK(mode)) return FileKind::Socket;
  if (S_ISLNK(mode)) return FileKind::Link;
  return FileKind::Regular;
}

// On failure `*info` is left as it was, so callers must check the error before reading it.
std::error_code Described(int result, const struct stat& from, FileInfo* info) {
  if (result != 0) return LastError();
  info->kind = KindOf(from.st_mode);
  // off_t is signed, so a negative size is reported as 0 instead of wrapping to a huge unsigned
  // one.
  info->size = from.st_size > 0 ? static_cast<std::uint64_t>(from.st_size) : 0;
  info->links = static_cast<std::uint64_t>(from.st_nlink);
  // 07777 keeps the permission, set-id and sticky bits and drops the file type bits.
  info->permissions = static_cast<std::uint32_t>(from.st_mode & 07777);
  info->owner = static_cast<std::uint32_t>(from.st_uid);
  info->group = static_cast<std::uint32_t>(from.st_gid);
  return {};
}

}  // namespace

// `options.permissions` is used only when O_CREAT is set, and the host still applies the umask to
// it.
std::error_code PosixFileSystem::Open(const std::string& path, const OpenOptions& options,
                                      FileHandle* file) {
  return Opened(open(path.c_str(), Flags(options), static_cast<mode_t>(options.permissions)), file);
}

// `name` is relative to `directory`; an absolute name makes the host ignore the descriptor.
std::error_code PosixFileSystem::OpenAt(FileHandle directory, const std::string& name,
                                        const OpenOptions& options, FileHandle* file) {
  return Opened(
      openat(Fd(directory), name.c_str(), Flags(options), static_cast<mode_t>(options.permissions)),
      file);
}

std::error_code PosixFileSystem::Read(FileHandle file, void* buffer, std::size_t size,
                                      std::size_t* got) {
  return Counted(read(Fd(file), buffer, size), got);
}

std::error_code PosixFileSystem::Write(FileHandle file, const void* data, std::size_t size,
                                       std::size_t* put) {
  return Counted(write(Fd(file), data, size), put);
}

std::error_code PosixFileSystem::ReadAt(FileHandle file, void* buffer, std::size_t size,
                                        std::uint64_t offset, std::size_t* got) {
  // pread and pwrite leave the descriptor's own offset where it was, so mixing them with Read or
  // Write does not move it.
  off_t at = 0;
  if (!ToOffset(offset, &at)) return TooLarge();
  return Counted(pread(Fd(file), buffer, size, at), got);
}

std::error_code PosixFileSystem::WriteAt(FileHandle file, const void* data, std::size_t size,
                                         std::uint64_t offset, std::size_t* put) {
  off_t at = 0;
  if (!ToOffset(offset, &at)) return TooLarge();
  return Counted(pwrite(Fd(file), data, size, at), put);
}

// A zero length returns at once, since fallocate refuses a length of 0 with EINVAL.
// FALLOC_FL_KEEP_SIZE allocates the blocks for bytes 0 to `length` without changing the size that
// stat reports.
std::error_code PosixFileSystem::Reserve(FileHandle file, std::uint64_t length) {
  if (length == 0) return {};
  off_t end = 0;
  if (!ToOffset(length, &end)) return TooLarge();
  return Result(fallocate(Fd(file), FALLOC_FL_KEEP_SIZE, 0, end));
}

// The read-modify-write keeps every other status flag, such as O_APPEND, and clears only
// O_NONBLOCK. F_SETFL's result is mapped to 0 or -1 for Result.
std::error_code PosixFileSystem::SetBlocking(FileHandle file) {
  const int flags = fcntl(Fd(file), F_GETFL);
  if (flags == -1) return LastError();
  return Result(fcntl(Fd(file), F_SETFL, flags & ~O_NONBLOCK) == -1 ? -1 : 0);
}

std::error_code PosixFileSystem::Sync(FileHandle file) { return Result(fsync(Fd(file))); }

// ftruncate either cuts the file or extends it with zero bytes up to `length`.
std::error_code PosixFileSystem::Truncate(FileHandle file, std::uint64_t length) {
  off_t end = 0;
  if (!ToOffset(length, &end)) return TooLarge();
  return Result(ftruncate(Fd(file), end));
}

std::error_code PosixFileSystem::Close(FileHandle file) {
  // Linux releases the descriptor even when close is interrupted; calling it again could
  // close a descriptor opened meanwhile, so an interrupted close counts as done.
  if (close(Fd(file)) == -1 && errno != EINTR) return LastError();
  return {};
}

std::error_code PosixFileSystem::StatOpen(FileHandle file, FileInfo* info) {
  struct stat from {};
  // DescribeFd is fstat, made through an empty name held in the program's own data.
  return Described(DescribeFd(Fd(file), &from), from, info);
}

std::error_code PosixFileSystem::Stat(const std::string& path, FileInfo* info) {
  struct stat from {};
  return Described(stat(path.c_str(), &from), from, info);
}

// lstat describes a link itself, so the kind may be Link; Stat follows it to the target.
std::error_code PosixFileSystem::StatLink(const std::string& path, FileInfo* info) {
  struct stat from {};
  return Described(lstat(path.c_str(), &from), from, info);
}

// readlink adds no NUL and gives no sign that it cut the name, so a result that fills the buffer
// may be cut. The buffer doubles (256, 512, 1024 ...) until the name is shorter than it.
std::error_code PosixFileSystem::ReadLink(const std::string& path, std::string* target) {
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t n = readlink(path.c_str(), buffer.data(), buffer.size());
    if (n < 0) return LastError();
    if (static_cast<size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<size_t>(n));
      *target = std::move(buffer);
      return {};
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::error_code PosixFileSystem::SetPermissions(FileHandle file, std::uint32_t permissions) {
  return Result(fchmod(Fd(file), static_cast<mode_t>(permissions)));
}

std::error_code PosixFileSystem::SetOwner(FileHandle file, std::uint32_t owner,
                                          std::uint32_t group) {
  return Result(fchown(Fd(file), static_cast<uid_t>(owner), static_cast<gid_t>(group)));
}

std::error_code PosixFileSystem::RenameAt(FileHandle directory, const std::string& from,
                                          const std::string& to) {
  // Both names are taken relative to the same directory, and an existing `to` is replaced.
  return Result(renameat(Fd(directory), from.c_str(), Fd(directory), to.c_str()));
}

std::error_code PosixFileSystem::UnlinkAt(FileHandle directory, const std::string& name) {
  // With flags 0, unlinkat removes only a non-directory.
  return Result(unlinkat(Fd(directory), name.c_str(), 0));
}

std::error_code PosixFileSystem::ListAttributes(FileHandle file, std::vector<std::string>* names) {
  names->clear();
  std::string buffer;
  for (;;) {
    // The size is asked for first and the list second; ERANGE on the second call means the list
    // grew in between, so the loop starts again.
    const ssize_t size = flistxattr(Fd(file), nullptr, 0);
    if (size < 0) return LastError();
    buffer.resize(static_cast<size_t>(size));
    // A size of 0 skips the second call because there is nothing to fetch.
    const ssize_t n = size == 0 ? 0 : flistxattr(Fd(file), buffer.data(), buffer.size());
    if (n < 0 && errno == ERANGE) continue;  // an attribute came meanwhile
    if (n < 0) return LastError();
    buffer.resize(static_cast<size_t>(n));
    break;
  }
  // The list holds NUL-terminated names. Empty pieces are skipped, and a last name without a NUL
  // is still taken.
  for (size_t start = 0; start < buffer.size();) {
    const size_t end = buffer.find('\0', start);
    const size_t stop = end == std::string::npos ? buffer.size() : end;
    if (stop > start) names->push_back(buffer.substr(start, stop - start));
    start = stop + 1;
  }
  return {};
}

std::error_code PosixFileSystem::GetAttribute(FileHandle file, const std::string& name,
                                              std::string* value) {
  for (;;) {
    // On an error here `*value` is untouched; on success it is resized to exactly the bytes read,
    // and an empty value is valid.
    const ssize_t size = fgetxattr(Fd(file), name.c_str(), nullptr, 0);
    if (size < 0) return LastError();
    value->resize(static_cast<size_t>(size));
    const ssize_t n =
        size == 0 ? 0 : fgetxattr(Fd(file), name.c_str(), value->data(), value->size());
    if (n < 0 && errno == ERANGE) continue;  // it grew meanwhile
    if (n < 0) return LastError();
    value->resize(static_cast<size_t>(n));
    return {};
  }
}

std::error_code PosixFileSystem::SetAttribute(FileHandle file, const std::string& name,
                                              const std::string& value) {
  return Result(fsetxattr(Fd(file), name.c_str(), value.data(), value.size(), 0));
}

std::error_code PosixFileSystem::ListDirectory(const std::string& path,
                                               std::vector<std::string>* names) {
  // An empty path, as Resolve passes when a relative name's first component is looked up, lists
  // the current directory.
  DIR* dir = opendir(path.empty() ? "." : path.c_str());
  if (dir == nullptr) return LastError();
  names->clear();
  for (;;) {
    // readdir returns null both at the end and on error; only errno, cleared before each call,
    // tells the two apart.
    errno = 0;
    const dirent* entry = readdir(dir);
    if (entry == nullptr) break;
    const std::string name = entry->d_name;
    // "." and ".." are left out, so callers see only real entries.
    if (name != "." && name != "..") names->push_back(name);
  }
  // errno is saved before closedir, which may change it.
  const int error = errno;
  closedir(dir);
  return error == 0 ? std::error_code() : PosixError(error);
}

const HostNames& PosixFileSystem::NameRules() const { return HostFileNames(); }

FileSystem& RealFileSystem() {
  // A function-local static is made once, on the first call, and the C++ language makes that first
  // construction thread-safe.
  static PosixFileSystem fs;
  return fs;
}

}  // namespace dezaridu
