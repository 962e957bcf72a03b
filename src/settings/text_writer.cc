// Opening for writing and collecting the lines; the close hands them to the safe save.
#include <fcntl.h>

#include <cerrno>
#include <new>
#include <stdexcept>
#include <utility>

#include "settings/failing_places.h"
#include "settings/file_errors.h"
#include "settings/file_names.h"
#include "settings/interrupted.h"
#include "settings/save_file.h"
#include "settings/text_file.h"

namespace dezaridu {
namespace {

constexpr int kMaxLinkHops = 40;

constexpr int kCreateAttempts = 3;

// Saving goes on whatever signal arrives: a save that has begun is let finish.
template <typename Call>
auto Retry(Call call) {
  return RetryInterrupted(OnInterrupt::Retry, call);
}

// The file a symbolic link finally names, so that the save replaces that file and the link
// stays a link; any other path is its own target. A name that cannot be looked at is left
// for the open to report.
std::string FinalTarget(const std::string& path, FileSystem& fs, FileRole role) {
  std::string target = path;
  for (int hops = 0;; ++hops) {
    struct stat info {};
    if (Retry([&] { return fs.Lstat(target, &info); }) != 0 || !S_ISLNK(info.st_mode)) {
      return target;
    }
    if (hops == kMaxLinkHops) FailFileStep(FileStep::OpenWrite, ELOOP, On(role, kPlaceWriteLink));
    std::string link;
    if (Retry([&] { return fs.ReadLink(target, &link); }) != 0)
      FailFileStep(FileStep::OpenWrite, errno, On(role, kPlaceWriteLink));
    target = IsAbsolutePath(link) ? link : JoinPath(SplitPath(target).directory, link);
  }
}

// Opens the existing file without O_CREAT, so that a file of another user that we may write
// is not refused for sitting in a sticky directory (fs.protected_regular); only a missing
// file is created, and only as a new one.
int OpenOrCreate(const std::string& path, FileSystem& fs, FileRole role) {
  for (int attempt = 1;; ++attempt) {
    int fd = OpenExistingForWriting(fs, path);
    if (fd >= 0) return fd;
    if (!IsMissingFile(errno)) FailFileStep(FileStep::OpenWrite, errno, On(role, kPlaceWriteOpen));
    fd = Retry([&] { return fs.Open(path, O_RDWR | O_CREAT | O_EXCL | O_NONBLOCK, 0666); });
    if (fd >= 0) return fd;
    // Made by someone else since we looked: open that one.
    if (!IsExistingFile(errno) || attempt == kCreateAttempts) {
      FailFileStep(FileStep::OpenWrite, errno, On(role, kPlaceWriteOpen));
    }
  }
}

}  // namespace

TextWriter::TextWriter(FileSystem& fs, OpenFile file, const struct stat& info, std::string target,
                       FileRole role)
    : fs_(&fs), file_(std::move(file)), info_(info), target_(std::move(target)), role_(role) {}

TextWriter TextWriter::OpenForWriting(const FileName& name, FileSystem& fs) {
  const FileRole role = name.role;
  const std::string path = ResolveFileName(name, FileStep::OpenWrite, fs);
  std::string target = FinalTarget(path, fs, role);
  // No O_TRUNC: this open only asks whether the file may be written, and creates it when
  // missing. The old content stays until the new one is whole.
  const int fd = OpenOrCreate(target, fs, role);
  OpenFile file(fs, fd);
  struct stat info {};
  if (Retry([&] { return fs.Fstat(fd, &info); }) != 0) {
    FailFileStep(FileStep::Transfer, errno, On(role, kPlaceWriteFileStatus));
  }
  if (!CanHoldLines(info)) FatalError(kDeviceUnavailable, On(role, kPlaceWriteNotAFile));
  if (!S_ISREG(info.st_mode) && Retry([&] { return fs.ClearNonBlocking(fd); }) != 0) {
    FailFileStep(FileStep::Transfer, errno, On(role, kPlaceWriteFileStatus));
  }
  return TextWriter(fs, std::move(file), info, std::move(target), role);
}

void TextWriter::WriteTextLine(std::string_view text) {
  try {
    content_.append(text);
    content_.append("\r\n");
  } catch (const std::bad_alloc&) {
    FatalError(kOutOfStringSpace, On(role_, kPlaceWriteLineMemory));
  } catch (const std::length_error&) {
    FatalError(kOutOfStringSpace, On(role_, kPlaceWriteLineMemory));
  }
}

void TextWriter::Close() { StoreFileContent(*fs_, file_, info_, target_, content_, role_); }

}  // namespace dezaridu
