// File names on Windows: its file system ignores letter case itself and knows the drives,
// so a name is used as it is; a device's name is refused, and the name's drive and
// directories are looked at first, so that a missing one is reported before anything is
// created. `\\` is the host's separator, `/` separates too.
#include "platform/windows/file_names.h"

#include <string>
#include <vector>

#include "settings/failing_places.h"
#include "settings/interrupted.h"

namespace dezaridu {
namespace {

char UpperCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// CON, PRN, AUX, NUL, COM1-9, LPT1-9 (and the console's CONIN$ and CONOUT$): Windows opens
// the device under such a name in any directory, whatever extension follows it.
bool IsDeviceComponent(std::string_view component) {
  std::string stem;
  for (const char c : component.substr(0, component.find('.'))) stem += UpperCase(c);
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL" || stem == "CONIN$" ||
      stem == "CONOUT$") {
    return true;
  }
  return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) &&
         stem[3] >= '1' && stem[3] <= '9';
}

// The name reaches a device rather than a file: a device name, or Windows' device space
// ("\\.\NAME").
bool IsDeviceName(std::string_view name) {
  if (name.size() >= 3 && IsSeparator(name[0]) && IsSeparator(name[1]) && name[2] == '.' &&
      (name.size() == 3 || IsSeparator(name[3]))) {
    return true;
  }
  for (const std::string& component : SplitComponents(name.substr(HasDriveLetter(name) ? 2 : 0))) {
    if (IsDeviceComponent(component)) return true;
  }
  return false;
}

// The name as it is, once its drive and its directories are found.
std::string ResolveWindowsName(const FileName& fileName, FileStep step, FileSystem& fs) {
  const std::string& name = fileName.text;
  const FileRole role = fileName.role;
  if (IsDeviceName(name)) FatalError(kDeviceUnavailable, On(role, kPlaceNameDevice));
  const OnInterrupt onInterrupt =
      step == FileStep::OpenWrite ? OnInterrupt::Retry : OnInterrupt::EndRunWhenAsked;
  FileInfo info;
  const auto look = [&](const std::string& path) {
    return RetryInterrupted(onInterrupt, [&] { return fs.Stat(path, &info); });
  };

  // What the directories are found under: a drive ("C:", "C:\"), a share ("\\HOST\SHARE"),
  // the current drive's root, or the current directory.
  size_t start = 0;
  if (HasDriveLetter(name)) {
    start = name.size() > 2 && IsSeparator(name[2]) ? 3 : 2;
    if (const std::error_code error = look(name.substr(0, 2) + "\\")) {
      FailFileStep(step, error, On(role, kPlaceNameDrive));
    }
  } else if (name.size() > 2 && IsSeparator(name[0]) && IsSeparator(name[1])) {
    size_t separators = 0;
    for (start = 2; start < name.size() && separators < 2; ++start) {
      if (IsSeparator(name[start])) ++separators;
    }
  } else if (IsSeparator(name.front())) {
    start = 1;
  }
  for (size_t end = name.find_first_of("/\\", start); end != std::string::npos;
       end = name.find_first_of("/\\", end + 1)) {
    if (end == start || IsSeparator(name[end - 1])) continue;
    if (const std::error_code error = look(name.substr(0, end))) {
      if (IsMissingPath(error)) FatalError(kPathNotFound, On(role, kPlaceNameDirectoryMissing));
      // A directory that cannot be looked at: let the open report.
      if (IsAccessRefusal(error)) break;
      FailFileStep(step, error, On(role, kPlaceNameLookup));
    }
    if (info.kind != FileKind::Directory) {
      FatalError(kPathNotFound, On(role, kPlaceNameDirectoryMissing));
    }
  }
  return name;
}

class WindowsNames : public HostNames {
 public:
  std::string Resolve(const FileName& name, FileStep step, FileSystem& fs) const override {
    return ResolveWindowsName(name, step, fs);
  }

  PathParts SplitPath(const std::string& path) const override {
    const size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos) {
      // "C:NAME": in the current directory of drive C.
      if (HasDriveLetter(path)) return {path.substr(0, 2), path.substr(2)};
      return {"", path};
    }
    // The root keeps its separator: "\\", "C:\\".
    const bool root = slash == 0 || (slash == 2 && HasDriveLetter(path));
    return {path.substr(0, root ? slash + 1 : slash), path.substr(slash + 1)};
  }

  bool IsAbsolutePath(std::string_view path) const override {
    if (HasDriveLetter(path)) return path.size() > 2 && IsSeparator(path[2]);
    return !path.empty() && IsSeparator(path.front());
  }

  // None after a separator or a bare drive ("C:").
  std::string_view PathSeparatorAfter(std::string_view directory) const override {
    const char last = directory.back();
    return IsSeparator(last) || (last == ':' && directory.size() == 2) ? "" : "\\";
  }
};

}  // namespace

const HostNames& HostFileNames() {
  static const WindowsNames names;
  return names;
}

}  // namespace dezaridu
