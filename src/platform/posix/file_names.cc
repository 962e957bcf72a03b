// File names on POSIX: names are case-sensitive while the command-line text is upper case,
// so each component is looked for in every letter case; `/` is the host's separator, and
// there are no drives.
#include "platform/posix/file_names.h"

#include <string>
#include <utility>
#include <vector>

#include "settings/failing_places.h"
#include "settings/interrupted.h"

namespace dezaridu {
namespace {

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

class PosixNames : public HostNames {
 public:
  std::string Resolve(const FileName& name, FileStep step, FileSystem& fs) const override;
  PathParts SplitPath(const std::string& path) const override;
  bool IsAbsolutePath(std::string_view path) const override;
  std::string_view PathSeparatorAfter(std::string_view directory) const override;
};

std::string PosixNames::Resolve(const FileName& fileName, FileStep step, FileSystem& fs) const {
  const std::string_view name = fileName.text;
  const FileRole role = fileName.role;
  // This host has no drives; a name meant for one cannot be found anywhere.
  if (HasDriveLetter(name)) FatalError(kDeviceUnavailable, On(role, kPlaceNameDrive));

  const bool absolute = IsSeparator(name.front());
  const bool endsInSeparator = IsSeparator(name.back());
  FileInfo info;
  // A save that has begun goes on whatever signal arrives; loading ends when asked to.
  const OnInterrupt onInterrupt =
      step == FileStep::OpenWrite ? OnInterrupt::Retry : OnInterrupt::EndRunWhenAsked;
  const auto look = [&](const std::string& path, bool asLink) {
    return RetryInterrupted(
        onInterrupt, [&] { return asLink ? fs.StatLink(path, &info) : fs.Stat(path, &info); });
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
}

PathParts PosixNames::SplitPath(const std::string& path) const {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {"", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

bool PosixNames::IsAbsolutePath(std::string_view path) const {
  return !path.empty() && path.front() == '/';
}

std::string_view PosixNames::PathSeparatorAfter(std::string_view directory) const {
  return directory.back() == '/' ? "" : "/";
}

}  // namespace

const HostNames& HostFileNames() {
  static const PosixNames names;
  return names;
}

}  // namespace dezaridu
