// ProbeFile: makes sure the file exists and tells its length, writing nothing.
#include "settings/failing_places.h"
#include "settings/file_errors.h"
#include "settings/file_names.h"
#include "settings/interrupted.h"
#include "settings/text_file.h"

namespace dezaridu {
namespace {

template <typename Call>
std::error_code EndRunWhenAsked(Call call) {
  return RetryInterrupted(OnInterrupt::EndRunWhenAsked, call);
}

FileHandle OpenForProbe(const std::string& path, FileSystem& fs, FileRole role) {
  std::error_code error;
  // A read-only file passes the probe: the game's files are often write-protected. Never
  // blocking, so that a FIFO is found out instead of waited on.
  for (const Access access : {Access::ReadWrite, Access::Write, Access::Read}) {
    FileHandle file;
    error = EndRunWhenAsked([&] { return fs.Open(path, {.access = access}, &file); });
    if (!error) return file;
    if (IsMissingFile(error)) {
      const OpenOptions create{.access = access, .creation = Creation::IfMissing};
      if (const std::error_code failed =
              EndRunWhenAsked([&] { return fs.Open(path, create, &file); })) {
        FailFileStep(FileStep::Probe, failed, On(role, kPlaceProbeCreate));
      }
      return file;
    }
    // A refusal makes the probe ask again with less access; anything else ends it at once.
    if (!IsAccessRefusal(error)) break;
  }
  FailFileStep(FileStep::Probe, error, On(role, kPlaceProbeOpen));
}

}  // namespace

std::uint64_t ProbeFile(const FileName& name, FileSystem& fs) {
  const FileRole role = name.role;
  const std::string path = ResolveFileName(name, FileStep::Probe, fs);
  OpenFile file(fs, OpenForProbe(path, fs, role));
  FileInfo info;
  if (const std::error_code error =
          EndRunWhenAsked([&] { return fs.StatOpen(file.handle(), &info); })) {
    FailFileStep(FileStep::Transfer, error, On(role, kPlaceProbeLength));
  }
  // A directory opens read-only, but it is no file of lines.
  if (info.kind == FileKind::Directory) {
    FatalError(kPathFileAccessError, On(role, kPlaceProbeDirectory));
  }
  if (!CanHoldLines(info)) FatalError(kDeviceUnavailable, On(role, kPlaceProbeNotAFile));
  // Devices have no length: they are never read, only written.
  const std::uint64_t length = info.kind == FileKind::Regular ? info.size : 0;
  if (const std::error_code error = file.Close()) {
    FailFileStep(FileStep::Transfer, error, On(role, kPlaceProbeClose));
  }
  return length;
}

}  // namespace dezaridu
