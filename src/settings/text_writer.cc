// Opening for writing and collecting the lines; the close hands them to the safe save.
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
std::error_code Retry(Call call) {
  return RetryInterrupted(OnInterrupt::Retry, call);
}

// The file a symbolic link finally names, so that the save replaces that file and the link
// stays a link; any other path is its own target. A name that cannot be looked at is left
// for the open to report.
std::string FinalTarget(const std::string& path, FileSystem& fs, FileRole role) {
  std::string target = path;
  for (int hops = 0;; ++hops) {
    FileInfo info;
    if (Retry([&] { return fs.StatLink(target, &info); }) || info.kind != FileKind::Link) {
      return target;
    }
    if (hops == kMaxLinkHops) {
      FailFileStep(FileStep::OpenWrite,
                   std::make_error_code(std::errc::too_many_symbolic_link_levels),
                   On(role, kPlaceWriteLink));
    }
    std::string link;
    if (const std::error_code error = Retry([&] { return fs.ReadLink(target, &link); })) {
      FailFileStep(FileStep::OpenWrite, error, On(role, kPlaceWriteLink));
    }
    const HostNames& names = fs.NameRules();
    target =
        names.IsAbsolutePath(link) ? link : names.JoinPath(names.SplitPath(target).directory, link);
  }
}

// Opens the existing file without O_CREAT, so that a file of another user that we may write
// is not refused for sitting in a sticky directory (fs.protected_regular); only a missing
// file is created, and only as a new one.
FileHandle OpenOrCreate(const std::string& path, FileSystem& fs, FileRole role) {
  for (int attempt = 1;; ++attempt) {
    FileHandle file;
    std::error_code error = OpenExistingForWriting(fs, path, &file);
    if (!error) return file;
    if (!IsMissingFile(error)) FailFileStep(FileStep::OpenWrite, error, On(role, kPlaceWriteOpen));
    const OpenOptions create{.access = Access::ReadWrite, .creation = Creation::New};
    error = Retry([&] { return fs.Open(path, create, &file); });
    if (!error) return file;
    // Made by someone else since we looked: open that one.
    if (!IsExistingFile(error) || attempt == kCreateAttempts) {
      FailFileStep(FileStep::OpenWrite, error, On(role, kPlaceWriteOpen));
    }
  }
}

}  // namespace

TextWriter::TextWriter(FileSystem& fs, OpenFile file, const FileInfo& info, std::string target,
                       FileRole role)
    : fs_(&fs), file_(std::move(file)), info_(info), target_(std::move(target)), role_(role) {}

TextWriter TextWriter::OpenForWriting(const FileName& name, FileSystem& fs) {
  const FileRole role = name.role;
  const std::string path = ResolveFileName(name, FileStep::OpenWrite, fs);
  std::string target = FinalTarget(path, fs, role);
  // No O_TRUNC: this open only asks whether the file may be written, and creates it when
  // missing. The old content stays until the new one is whole.
  const FileHandle handle = OpenOrCreate(target, fs, role);
  OpenFile file(fs, handle);
  FileInfo info;
  if (const std::error_code error = Retry([&] { return fs.StatOpen(handle, &info); })) {
    FailFileStep(FileStep::Transfer, error, On(role, kPlaceWriteFileStatus));
  }
  if (!CanHoldLines(info)) FatalError(kDeviceUnavailable, On(role, kPlaceWriteNotAFile));
  if (info.kind != FileKind::Regular) {
    if (const std::error_code error = Retry([&] { return fs.SetBlocking(handle); })) {
      FailFileStep(FileStep::Transfer, error, On(role, kPlaceWriteFileStatus));
    }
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
