// ProbeFile: makes sure the file exists and tells its length, writing nothing.
#include <fcntl.h>

#include <cerrno>

#include "settings/failing_places.h"
#include "settings/file_errors.h"
#include "settings/file_names.h"
#include "settings/interrupted.h"
#include "settings/text_file.h"

namespace dezaridu {
namespace {

template <typename Call>
auto EndRunWhenAsked(Call call) {
  return RetryInterrupted(OnInterrupt::EndRunWhenAsked, call);
}

int OpenForProbe(const std::string& path, FileSystem& fs, FileRole role) {
  int error = 0;
  // A read-only file passes the probe: the game's files are often write-protected. Never
  // blocking, so that a FIFO is found out instead of waited on.
  for (const int access : {O_RDWR, O_WRONLY, O_RDONLY}) {
    const int fd = EndRunWhenAsked([&] { return fs.Open(path, access | O_NONBLOCK, 0); });
    if (fd >= 0) return fd;
    error = errno;
    if (IsMissingFile(error)) {
      const int created =
          EndRunWhenAsked([&] { return fs.Open(path, access | O_CREAT | O_NONBLOCK, 0666); });
      if (created < 0) FailFileStep(FileStep::Probe, errno, On(role, kPlaceProbeCreate));
      return created;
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
  struct stat info {};
  if (EndRunWhenAsked([&] { return fs.Fstat(file.fd(), &info); }) != 0) {
    FailFileStep(FileStep::Transfer, errno, On(role, kPlaceProbeLength));
  }
  // A directory opens read-only, but it is no file of lines.
  if (S_ISDIR(info.st_mode)) FatalError(kPathFileAccessError, On(role, kPlaceProbeDirectory));
  if (!CanHoldLines(info)) FatalError(kDeviceUnavailable, On(role, kPlaceProbeNotAFile));
  // Devices have no length: they are never read, only written.
  const std::uint64_t length = S_ISREG(info.st_mode) ? static_cast<std::uint64_t>(info.st_size) : 0;
  if (const int error = file.Close())
    FailFileStep(FileStep::Transfer, error, On(role, kPlaceProbeClose));
  return length;
}

}  // namespace dezaridu
