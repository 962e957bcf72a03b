// File names: the characters the game's names may hold, drive letters, and letter case on
// a host whose names are case-sensitive while the command-line text is upper case.
#include "settings/file_names.h"

#include <utility>
#include <vector>

#include "settings/failing_places.h"
#include "settings/interrupted.h"

namespace dezaridu {
namespace {

constexpr std::string_view kRefusedCharacters = "\"+,:;<=>[]|*?";

bool HasDriveLetter(std::string_view name) {
  if (name.size() < 2 || name[1] != ':') return false;
  const char c = name[0];
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

#ifndef _WIN32
char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

// The entry of `directory` that matches `component` ignoring case, the first in byte
// order; empty when there is none or the directory cannot be listed.
std::string FindIgnoringCase(const std::string& directory, const std::string& component,
                             FileSystem& fs, OnInterrupt onInterrupt) {
  std::vector<std::string> names;
  if (RetryInterrupted(onInterrupt, [&] { return fs.ListDirectory(directory, &names); })) {
    return {};
  }
  std::string best;
  for (const std::string& entry : names) {
    // std::string compares as unsigned char, which is byte order.
    if (EqualIgnoringCase(entry, component) && (best.empty() || entry < best)) best = entry;
  }
  return best;
}

#endif

std::vector<std::string> SplitComponents(std::string_view path) {
  std::vector<std::string> components;
  std::string current;
  for (char c : path) {
    if (c == '/' || c == '\\') {
      if (!current.empty()) components.push_back(std::move(current));
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) components.push_back(std::move(current));
  return components;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

#ifndef _WIN32
// The components of the name as typed, when its text is the upper-cased spelling; else none.
std::vector<std::string> TypedComponents(const FileName& fileName) {
  const std::string& name = fileName.text;
  const std::string& typed = fileName.typed;
  if (typed.size() != name.size()) return {};
  for (size_t i = 0; i < typed.size(); ++i) {
    const char c = typed[i];
    if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c) != name[i]) return {};
  }
  return SplitComponents(typed);
}

#endif

#ifdef _WIN32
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

// Windows: its file system ignores letter case itself and knows the drives, so the name is
// used as it is; only its drive and its directories are looked at first, so that a missing
// one is reported before anything is created.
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
#endif

}  // namespace

bool IsRefusedFileName(std::string_view name) {
  if (name.empty()) return true;
  const size_t start = HasDriveLetter(name) ? 2 : 0;
  for (size_t i = start; i < name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(name[i]);
    if (byte < 32 || kRefusedCharacters.find(name[i]) != std::string_view::npos) return true;
  }
  return false;
}

bool IsAbsolutePath(std::string_view path) {
#ifdef _WIN32
  if (HasDriveLetter(path)) return path.size() > 2 && IsSeparator(path[2]);
  return !path.empty() && IsSeparator(path.front());
#else
  return !path.empty() && path.front() == '/';
#endif
}

#ifdef _WIN32
PathParts SplitPath(const std::string& path) {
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

std::string_view PathSeparatorAfter(std::string_view directory) {
  const char last = directory.back();
  return IsSeparator(last) || (last == ':' && directory.size() == 2) ? "" : "\\";
}
#else
PathParts SplitPath(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {"", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

std::string_view PathSeparatorAfter(std::string_view directory) {
  return directory.back() == '/' ? "" : "/";
}
#endif

std::string JoinPath(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  std::string path = directory;
  path += PathSeparatorAfter(directory);
  return path + name;
}

std::string ResolveFileName(const FileName& fileName, FileStep step, FileSystem& fs) {
  const std::string_view name = fileName.text;
  const FileRole role = fileName.role;
  if (IsRefusedFileName(name)) FatalError(kBadFileName, On(role, kPlaceNameRefused));
#ifdef _WIN32
  return ResolveWindowsName(fileName, step, fs);
#else
  // This host has no drives; a name meant for one cannot be found anywhere.
  if (HasDriveLetter(name)) FatalError(kDeviceUnavailable, On(role, kPlaceNameDrive));

  const bool absolute = IsSeparator(name.front());
  const bool endsInSeparator = IsSeparator(name.back());
  FileInfo info;
  // A save that has begun goes on whatever signal arrives; loading ends when asked to.
  const OnInterrupt onInterrupt =
      step == FileStep::OpenWrite ? OnInterrupt::Retry : OnInterrupt::EndRunWhenAsked;
  const auto look = [&](const std::string& path, bool asLink) {
    return RetryInterrupted(onInterrupt,
                            [&] { return asLink ? fs.Lstat(path, &info) : fs.Stat(path, &info); });
  };
  // A current directory that was removed still answers stat, with no links left.
  if (!absolute && (look(".", false) || info.links == 0)) {
    FatalError(kDeviceUnavailable, On(role, kPlaceNameCurrentDirectory));
  }

  const std::vector<std::string> components = SplitComponents(name);
  const std::vector<std::string> typed = TypedComponents(fileName);
  std::string path = absolute ? "/" : "";
  for (size_t i = 0; i < components.size(); ++i) {
    const bool last = i + 1 == components.size() && !endsInSeparator;
    std::string exact = JoinPath(path, components[i]);
    // The last component may be a link to a file not there yet: it exists as an entry.
    const std::error_code error = look(exact, last);
    if (!error) {
      if (!last && info.kind != FileKind::Directory)
        FatalError(kPathNotFound, On(role, kPlaceNameDirectoryMissing));
      path = std::move(exact);
      continue;
    }
    if (error == std::errc::permission_denied) {
      // The directory cannot be searched: keep the rest as typed and let the open report.
      path = std::move(exact);
      for (size_t j = i + 1; j < components.size(); ++j) path = JoinPath(path, components[j]);
      break;
    }
    if (error == std::errc::not_a_directory) {
      FatalError(kPathNotFound, On(role, kPlaceNameDirectoryMissing));
    }
    if (error != std::errc::no_such_file_or_directory) {
      FailFileStep(step, error, On(role, kPlaceNameLookup));
    }

    // The spelling as typed comes before any other letter case.
    if (!typed.empty() && typed[i] != components[i]) {
      std::string asTyped = JoinPath(path, typed[i]);
      if (!look(asTyped, last) && (last || info.kind == FileKind::Directory)) {
        path = std::move(asTyped);
        continue;
      }
    }
    const std::string match = FindIgnoringCase(path, components[i], fs, onInterrupt);
    if (last) {
      path = match.empty() ? std::move(exact) : JoinPath(path, match);
      continue;
    }
    if (match.empty()) FatalError(kPathNotFound, On(role, kPlaceNameDirectoryMissing));
    path = JoinPath(path, match);
    if (look(path, false) || info.kind != FileKind::Directory) {
      FatalError(kPathNotFound, On(role, kPlaceNameDirectoryMissing));
    }
  }
  if (endsInSeparator && path != "/") path += '/';
  return path;
#endif
}

}  // namespace dezaridu
