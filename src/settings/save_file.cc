// The safe save. Writing over the old file, as the game's own tools do, loses the sysop's
// settings when the disk fills or the machine stops half-way; a new file renamed over the
// old one leaves either the old content or the new, never a mix. A crash can at most leave
// a stray hidden ".NAME.xxxxxx" beside the file.
//
// Where the file cannot be replaced (more names, a directory closed to new files, an owner,
// group or extended attribute the new file could not get), it is written in place, in an
// order that never leaves it empty or cut inside a line: room reserved first, the new bytes
// written over the old from the start, flushed, and only then the old tail cut away. A
// failure on the way puts the old bytes back.
#include "settings/save_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <random>
#include <vector>

#include "settings/failing_places.h"
#include "settings/file_errors.h"
#include "settings/file_names.h"
#include "settings/interrupted.h"
#include "support/write_all.h"

namespace dezaridu {
namespace {

// Every call of the save is made again when a signal interrupts it: a save that has begun
// is let finish.
template <typename Call>
auto Retry(Call call) {
  return RetryInterrupted(OnInterrupt::Retry, call);
}

// The directory that holds the file, open for the calls relative to it.
class Directory {
 public:
  explicit Directory(FileSystem& fs) : fs_(fs) {}
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;
  ~Directory() {
    if (fd >= 0) fs_.Close(fd);
  }

  int fd = -1;
  // False when the directory may be searched but not read: then it cannot be flushed.
  bool flushable = true;

 private:
  FileSystem& fs_;
};

void OpenDirectory(FileSystem& fs, const std::string& path, Directory& out, FileRole role) {
  const std::string name = path.empty() ? "." : path;
  out.fd = Retry([&] { return fs.Open(name, O_RDONLY | O_DIRECTORY, 0); });
  if (out.fd >= 0) return;
  if (errno == EACCES) {
    // Names in it can still be made and replaced through a descriptor that only finds it.
    out.fd = Retry([&] { return fs.Open(name, O_PATH | O_DIRECTORY, 0); });
    out.flushable = false;
    if (out.fd >= 0) return;
  }
  FailFileStep(FileStep::OpenWrite, errno, On(role, kPlaceSaveDirectoryOpen));
}

// The new file beside the old one: removed again unless it took the old one's place.
class NewFile {
 public:
  NewFile(FileSystem& fs, int directory) : fs_(fs), directory_(directory) {}
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  ~NewFile() {
    file.Close();
    if (!name.empty()) Retry([&] { return fs_.UnlinkAt(directory_, name); });
  }

  OpenFile file;
  std::string name;  // within the directory

 private:
  FileSystem& fs_;
  int directory_;
};

std::string RandomSuffix() {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::uint64_t seed;
  try {
    std::random_device device;
    seed = (static_cast<std::uint64_t>(device()) << 32) ^ device();
  } catch (const std::exception&) {
    seed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
           static_cast<std::uint64_t>(getpid());
  }
  std::mt19937_64 generator(seed);
  std::string suffix;
  for (int i = 0; i < 6; ++i) suffix += kLetters[generator() % (sizeof kLetters - 1)];
  return suffix;
}

// Creates the new file; false when the directory takes no new file (then in place).
bool CreateNewFile(FileSystem& fs, int directory, const std::string& base, NewFile& out,
                   FileRole role) {
  // Hidden, and named after the file so that a stray one explains itself; cut so that the
  // name stays within the host's limit for one component.
  const std::string stem = "." + base.substr(0, 200) + ".";
  int error = 0;
  for (int attempt = 0; attempt < 100 && (attempt == 0 || IsExistingFile(error)); ++attempt) {
    std::string name = stem + RandomSuffix();
    const int fd =
        Retry([&] { return fs.OpenAt(directory, name, O_WRONLY | O_CREAT | O_EXCL, 0600); });
    if (fd >= 0) {
      out.file = OpenFile(fs, fd);
      out.name = std::move(name);
      return true;
    }
    error = errno;
  }
  if (IsAccessRefusal(error)) return false;
  FailFileStep(FileStep::OpenWrite, error, On(role, kPlaceSaveTempCreate));
}

// Writes all of `content` from the descriptor's position; 0 or the error number (ENOSPC
// when the disk took nothing more without saying why).
int WriteContent(FileSystem& fs, int fd, std::string_view content) {
  const auto write = [&](const char* data, size_t size) {
    return Retry([&] { return fs.Write(fd, data, size); });
  };
  return WriteAll(content, write, [] { return true; });
}

// Writes all of `content` at offset 0; 0 or the error number.
int WriteContentAtStart(FileSystem& fs, int fd, std::string_view content) {
  off_t offset = 0;
  const auto write = [&](const char* data, size_t size) {
    const ssize_t n = Retry([&] { return fs.Pwrite(fd, data, size, offset); });
    if (n > 0) offset += n;
    return n;
  };
  return WriteAll(content, write, [] { return true; });
}

// Flushes `fd`: 0 or the error number. A file system that cannot flush (EINVAL) has
// nothing to flush.
int Flush(FileSystem& fs, int fd) {
  if (Retry([&] { return fs.Fsync(fd); }) == 0 || errno == EINVAL) return 0;
  return errno;
}

// Gives the new file the old one's owner, group and extended attributes; false where one
// of them cannot be carried over (then the old file is written in place instead, so that
// nothing about it changes but its content).
bool CarryOverOwnerAndAttributes(FileSystem& fs, int from, int to, const struct stat& info,
                                 FileRole role) {
  struct stat made {};
  if (Retry([&] { return fs.Fstat(to, &made); }) != 0) {
    FailFileStep(FileStep::Transfer, errno, On(role, kPlaceSaveTempOwner));
  }
  if ((made.st_uid != info.st_uid || made.st_gid != info.st_gid) &&
      Retry([&] { return fs.Fchown(to, info.st_uid, info.st_gid); }) != 0) {
    return false;
  }
  std::vector<std::string> names;
  if (Retry([&] { return fs.ListAttributes(from, &names); }) != 0) {
    // A file system without extended attributes has none to lose.
    return errno == ENOTSUP;
  }
  std::string value;
  for (const std::string& name : names) {
    if (Retry([&] { return fs.GetAttribute(from, name, &value); }) != 0) {
      if (errno == ENODATA) continue;  // removed meanwhile
      return false;
    }
    if (Retry([&] { return fs.SetAttribute(to, name, value); }) != 0) return false;
  }
  // The new file may have come with attributes of its own, such as an access list taken
  // from the directory's default one: the old file had none of them, so they would change it.
  std::vector<std::string> ownNames;
  if (Retry([&] { return fs.ListAttributes(to, &ownNames); }) != 0) return false;
  for (const std::string& name : ownNames) {
    if (std::find(names.begin(), names.end(), name) == names.end()) return false;
  }
  return true;
}

// The replacement; false, with nothing changed, when it cannot be made here.
bool ReplaceFile(FileSystem& fs, OpenFile& file, const struct stat& info, const std::string& target,
                 std::string_view content, FileRole role) {
  const PathParts parts = SplitPath(target);
  Directory directory(fs);
  OpenDirectory(fs, parts.directory, directory, role);
  NewFile replacement(fs, directory.fd);
  if (!CreateNewFile(fs, directory.fd, parts.base, replacement, role)) return false;
  const int fd = replacement.file.fd();
  if (const int error = WriteContent(fs, fd, content)) {
    FailFileStep(FileStep::Transfer, error, On(role, kPlaceSaveWrite));
  }
  // After the writing, which would clear set-id bits and file capabilities again; the owner
  // before the mode, because a change of owner clears the set-id bits too.
  if (!CarryOverOwnerAndAttributes(fs, file.fd(), fd, info, role)) return false;
  if (Retry([&] { return fs.Fchmod(fd, info.st_mode & 07777); }) != 0) {
    FailFileStep(FileStep::Transfer, errno, On(role, kPlaceSaveTempMode));
  }
  if (const int error = Flush(fs, fd))
    FailFileStep(FileStep::Transfer, error, On(role, kPlaceSaveFlush));
  if (const int error = replacement.file.Close()) {
    FailFileStep(FileStep::Transfer, error, On(role, kPlaceSaveClose));
  }
  // Where an open file cannot be replaced, the old one is closed first; nothing was written
  // through it, so its close can lose nothing.
  if (!fs.ReplacesOpenFiles()) file.Close();
  if (Retry([&] { return fs.RenameAt(directory.fd, replacement.name, parts.base); }) != 0) {
    const int error = errno;
    // A file mounted on its own (EBUSY), or a sticky directory that lets us write the file
    // but not replace it: it can still be written in place.
    if (error == EXDEV || IsAccessRefusal(error)) return false;
    FailFileStep(FileStep::Transfer, error, On(role, kPlaceSaveRename));
  }
  replacement.name.clear();
  // The old file is no longer named; nothing was written through this descriptor, so its
  // close can lose nothing.
  file.Close();
  if (directory.flushable) {
    if (const int error = Flush(fs, directory.fd)) {
      FailFileStep(FileStep::Transfer, error, On(role, kPlaceSaveDirectoryFlush));
    }
  }
  return true;
}

// The old bytes that the first `length` new bytes cover, to put back when the save fails.
// False when the file cannot be read through this descriptor (a file we may write but not
// read): then there is nothing to put back.
bool ReadOldBytes(FileSystem& fs, int fd, size_t length, std::string& old, FileRole role) {
  old.resize(length);
  size_t done = 0;
  while (done < length) {
    const ssize_t n = Retry(
        [&] { return fs.Pread(fd, old.data() + done, length - done, static_cast<off_t>(done)); });
    if (n < 0 && errno == EBADF) return false;
    if (n < 0) FailFileStep(FileStep::Transfer, errno, On(role, kPlaceInPlaceRead));
    if (n == 0) break;  // it shrank since we looked
    done += static_cast<size_t>(n);
  }
  old.resize(done);
  return true;
}

// Puts the old bytes back over what the failed save wrote, and the old length. Errors are
// ignored: the failure being reported is the one that made this necessary.
void PutOldBytesBack(FileSystem& fs, int fd, const std::string& old, off_t oldLength,
                     off_t newLength) {
  WriteContentAtStart(fs, fd, old);
  if (newLength > oldLength) Retry([&] { return fs.Ftruncate(fd, oldLength); });
  Flush(fs, fd);
}

void WriteInPlace(FileSystem& fs, OpenFile& file, std::string_view content, FileRole role) {
  const int fd = file.fd();
  struct stat info {};
  if (Retry([&] { return fs.Fstat(fd, &info); }) != 0) {
    FailFileStep(FileStep::Transfer, errno, On(role, kPlaceInPlaceRead));
  }
  const off_t oldLength = info.st_size;
  const auto newLength = static_cast<off_t>(content.size());
  std::string old;
  const bool canPutBack =
      ReadOldBytes(fs, fd, static_cast<size_t>(std::min(oldLength, newLength)), old, role);
  const auto fail = [&](int error, FailingPlace place) {
    if (canPutBack) PutOldBytesBack(fs, fd, old, oldLength, newLength);
    FailFileStep(FileStep::Transfer, error, place);
  };

  // Room for the new bytes before any byte changes, so that a full disk fails here. A file
  // system that cannot reserve room says so (EOPNOTSUPP, EINVAL): then the write finds out.
  if (Retry([&] { return fs.Fallocate(fd, newLength); }) != 0) {
    const int error = errno;
    if (error != EOPNOTSUPP && error != EINVAL && error != ENOSYS) {
      FailFileStep(FileStep::Transfer, error, On(role, kPlaceInPlaceReserve));
    }
  }
  if (const int error = WriteContentAtStart(fs, fd, content))
    fail(error, On(role, kPlaceInPlaceWrite));
  if (const int error = Flush(fs, fd)) fail(error, On(role, kPlaceInPlaceFlush));
  // Until here the file holds the new lines followed by the old file's tail, if it was
  // longer: the game reads only its first lines, which are the new ones.
  if (newLength < oldLength) {
    if (Retry([&] { return fs.Ftruncate(fd, newLength); }) != 0) {
      fail(errno, On(role, kPlaceInPlaceTruncate));
    }
    // The old tail is gone and cannot be put back; the file holds the new content.
    if (const int error = Flush(fs, fd)) {
      FailFileStep(FileStep::Transfer, error, On(role, kPlaceInPlaceCutFlush));
    }
  }
  if (const int error = file.Close())
    FailFileStep(FileStep::Transfer, error, On(role, kPlaceInPlaceClose));
}

// A character or block device takes the bytes as they come; it has no old content.
void WriteToDevice(FileSystem& fs, OpenFile& file, std::string_view content, FileRole role) {
  if (const int error = WriteContent(fs, file.fd(), content)) {
    FailFileStep(FileStep::Transfer, error, On(role, kPlaceInPlaceWrite));
  }
  if (const int error = file.Close())
    FailFileStep(FileStep::Transfer, error, On(role, kPlaceInPlaceClose));
}

}  // namespace

void StoreFileContent(FileSystem& fs, OpenFile& file, const struct stat& info,
                      const std::string& target, std::string_view content, FileRole role) {
  if (!S_ISREG(info.st_mode)) {
    WriteToDevice(fs, file, content, role);
    return;
  }
  // Replacing a file with other names would split it from them.
  if (info.st_nlink > 1 || !ReplaceFile(fs, file, info, target, content, role)) {
    // A replace refused after the old file was closed for it: open it again to write it.
    if (file.fd() < 0) {
      const int fd = OpenExistingForWriting(fs, target);
      if (fd < 0) FailFileStep(FileStep::OpenWrite, errno, On(role, kPlaceWriteOpen));
      file = OpenFile(fs, fd);
    }
    WriteInPlace(fs, file, content, role);
  }
}

int OpenExistingForWriting(FileSystem& fs, const std::string& path) {
  const int fd = Retry([&] { return fs.Open(path, O_RDWR | O_NONBLOCK, 0); });
  if (fd >= 0 || !IsAccessRefusal(errno)) return fd;
  return Retry([&] { return fs.Open(path, O_WRONLY | O_NONBLOCK, 0); });
}

}  // namespace dezaridu
