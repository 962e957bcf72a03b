// The safe save. Writing over the old file, as the game's own tools do, loses the sysop's
// settings when the disk fills or the machine stops half-way; a new file renamed over the
// old one leaves either the old content or the new, never a mix. A crash can at most leave
// a stray hidden ".NAME.xxxxxx" beside the file.
#include "settings/save_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <random>

#include "settings/failing_places.h"
#include "settings/file_errors.h"
#include "settings/file_names.h"

namespace dezaridu {
namespace {

// The new file beside the old one: removed again unless it took the old one's place.
class NewFile {
 public:
  explicit NewFile(FileSystem& fs) : fs_(fs) {}
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  ~NewFile() {
    file.Close();
    if (!path.empty()) fs_.Unlink(path);
  }

  OpenFile file;
  std::string path;

 private:
  FileSystem& fs_;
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
bool CreateNewFile(FileSystem& fs, const std::string& target, NewFile& out) {
  const PathParts parts = SplitPath(target);
  // Hidden, and named after the file so that a stray one explains itself; cut so that the
  // name stays within the host's limit for one component.
  const std::string stem = "." + parts.base.substr(0, 200) + ".";
  int error = EEXIST;
  for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
    std::string path = JoinPath(parts.directory, stem + RandomSuffix());
    const int fd = fs.Open(path, O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd >= 0) {
      out.file = OpenFile(fs, fd);
      out.path = std::move(path);
      return true;
    }
    error = errno;
  }
  if (error == EACCES || error == EPERM || error == EROFS) return false;
  FailFileStep(FileStep::OpenWrite, error, kPlaceSaveTempCreate);
}

void WriteAll(FileSystem& fs, int fd, std::string_view content, FailingPlace place) {
  while (!content.empty()) {
    const ssize_t n = fs.Write(fd, content.data(), content.size());
    if (n < 0) FailFileStep(FileStep::Transfer, errno, place);
    // Nothing written and no error: the disk took no more.
    if (n == 0) FailFileStep(FileStep::Transfer, ENOSPC, place);
    content.remove_prefix(static_cast<size_t>(n));
  }
}

// Flushes `fd`; a file system that cannot flush (EINVAL) has nothing to flush.
void Flush(FileSystem& fs, int fd, FailingPlace place) {
  if (fs.Fsync(fd) != 0 && errno != EINVAL) FailFileStep(FileStep::Transfer, errno, place);
}

void FlushDirectory(FileSystem& fs, const std::string& directory) {
  const int fd = fs.Open(directory.empty() ? "." : directory, O_RDONLY | O_DIRECTORY, 0);
  // A directory we may not read cannot be flushed; the rename is made all the same.
  if (fd < 0) return;
  OpenFile handle(fs, fd);
  Flush(fs, fd, kPlaceSaveDirectoryFlush);
}

// The replacement; false, with nothing changed, when it cannot be made here.
bool ReplaceFile(FileSystem& fs, OpenFile& file, const struct stat& info, const std::string& target,
                 std::string_view content) {
  NewFile replacement(fs);
  if (!CreateNewFile(fs, target, replacement)) return false;
  const int fd = replacement.file.fd();
  // Owner and group where this user may set them (root may, others only their groups);
  // before the mode, because a change of owner clears the set-id bits.
  if (fs.Fchown(fd, info.st_uid, info.st_gid) != 0) {
    fs.Fchown(fd, static_cast<uid_t>(-1), info.st_gid);
  }
  if (fs.Fchmod(fd, info.st_mode & 07777) != 0) {
    FailFileStep(FileStep::Transfer, errno, kPlaceSaveTempMode);
  }
  WriteAll(fs, fd, content, kPlaceSaveWrite);
  Flush(fs, fd, kPlaceSaveFlush);
  if (const int error = replacement.file.Close()) {
    FailFileStep(FileStep::Transfer, error, kPlaceSaveClose);
  }
  if (fs.Rename(replacement.path, target) != 0) {
    const int error = errno;
    // A file mounted on its own (EBUSY), or a sticky directory that lets us write the file
    // but not replace it: it can still be written in place.
    if (error == EXDEV || error == EBUSY || error == EPERM || error == EACCES) return false;
    FailFileStep(FileStep::Transfer, error, kPlaceSaveRename);
  }
  replacement.path.clear();
  if (const int error = file.Close()) FailFileStep(FileStep::Transfer, error, kPlaceWriteClose);
  FlushDirectory(fs, SplitPath(target).directory);
  return true;
}

void WriteInPlace(FileSystem& fs, OpenFile& file, const struct stat& info,
                  std::string_view content) {
  const bool regular = S_ISREG(info.st_mode);
  if (regular && fs.Ftruncate(file.fd(), 0) != 0) {
    FailFileStep(FileStep::Transfer, errno, kPlaceInPlaceTruncate);
  }
  WriteAll(fs, file.fd(), content, kPlaceInPlaceWrite);
  if (regular) Flush(fs, file.fd(), kPlaceInPlaceFlush);
  if (const int error = file.Close()) FailFileStep(FileStep::Transfer, error, kPlaceInPlaceClose);
}

}  // namespace

void StoreFileContent(FileSystem& fs, OpenFile& file, const struct stat& info,
                      const std::string& target, std::string_view content) {
  // Replacing a file with other names would split it from them; a device or FIFO is no
  // file to replace at all.
  const bool replaceable = S_ISREG(info.st_mode) && info.st_nlink <= 1;
  if (!replaceable || !ReplaceFile(fs, file, info, target, content)) {
    WriteInPlace(fs, file, info, content);
  }
}

}  // namespace dezaridu
