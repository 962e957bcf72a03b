// Opening for writing and collecting the lines; the close hands them to the safe save.
#include <fcntl.h>

#include <cerrno>
#include <new>
#include <stdexcept>
#include <utility>

#include "settings/failing_places.h"
#include "settings/file_errors.h"
#include "settings/file_names.h"
#include "settings/save_file.h"
#include "settings/text_file.h"

namespace dezaridu {
namespace {

constexpr int kMaxLinkHops = 40;

// The file a symbolic link finally names, so that the save replaces that file and the link
// stays a link; any other path is its own target.
std::string FinalTarget(const std::string& path, FileSystem& fs) {
  std::string target = path;
  for (int hops = 0;; ++hops) {
    struct stat info {};
    if (fs.Lstat(target, &info) != 0) FailFileStep(FileStep::OpenWrite, errno, kPlaceWriteLink);
    if (!S_ISLNK(info.st_mode)) return target;
    if (hops == kMaxLinkHops) FailFileStep(FileStep::OpenWrite, ELOOP, kPlaceWriteLink);
    std::string link;
    if (fs.ReadLink(target, &link) != 0) FailFileStep(FileStep::OpenWrite, errno, kPlaceWriteLink);
    target =
        !link.empty() && link.front() == '/' ? link : JoinPath(SplitPath(target).directory, link);
  }
}

}  // namespace

TextWriter::TextWriter(FileSystem& fs, OpenFile file, const struct stat& info, std::string target)
    : fs_(&fs), file_(std::move(file)), info_(info), target_(std::move(target)) {}

TextWriter TextWriter::OpenForWriting(std::string_view name, FileSystem& fs) {
  const std::string path = ResolveFileName(name, FileStep::OpenWrite, fs);
  // No O_TRUNC: this open only asks whether the file may be written, and creates it when
  // missing. The old content stays until the new one is whole.
  const int fd = fs.Open(path, O_WRONLY | O_CREAT, 0666);
  if (fd < 0) FailFileStep(FileStep::OpenWrite, errno, kPlaceWriteOpen);
  OpenFile file(fs, fd);
  struct stat info {};
  if (fs.Fstat(fd, &info) != 0) FailFileStep(FileStep::Transfer, errno, kPlaceWriteLength);
  std::string target = FinalTarget(path, fs);
  return TextWriter(fs, std::move(file), info, std::move(target));
}

void TextWriter::WriteTextLine(std::string_view text) {
  try {
    content_.append(text);
    content_.append("\r\n");
  } catch (const std::bad_alloc&) {
    FatalError(kOutOfStringSpace, kPlaceWriteLineMemory);
  } catch (const std::length_error&) {
    FatalError(kOutOfStringSpace, kPlaceWriteLineMemory);
  }
}

void TextWriter::Close() { StoreFileContent(*fs_, file_, info_, target_, content_); }

}  // namespace dezaridu
