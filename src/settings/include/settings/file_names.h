// From a name as typed on the command line to a path on this host.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "settings/failing_places.h"
#include "settings/file_errors.h"
#include "settings/file_system.h"

namespace dezaridu {

// A settings file's name: the text it goes by, and the spelling it was typed in. The
// configuration file goes by the command-line text with a-z upper-cased; a name whose
// upper-cased spelling is its text looks for that spelling before any other letter case,
// so that "case.cfg" finds case.cfg beside Case.cfg.
struct FileName {
  // A name without another spelling.
  FileName(std::string name) : text(std::move(name)) {}
  FileName(const char* name) : text(name) {}
  FileName(std::string upperCased, std::string asTyped)
      : text(std::move(upperCased)), typed(std::move(asTyped)) {}
  // A name without another spelling, of the file of `fileRole`.
  FileName(std::string name, FileRole fileRole) : text(std::move(name)), role(fileRole) {}

  std::string text;
  std::string typed;                 // empty: none
  FileRole role = FileRole::Config;  // the segment its failing places report
};

// The directory part of a host path ("" for the current directory) and its last component.
struct PathParts {
  std::string directory;
  std::string base;
};

// How a host names files: its path syntax, and how a settings file's name becomes a path
// there. Each host has its own (platform/<host>/file_names.cc); a FileSystem tells whose
// names it takes.
class HostNames {
 public:
  virtual ~HostNames() = default;

  // The path for `name`, whose characters are all allowed, looked up through `fs` as
  // ResolveFileName tells; failures end the run with the places of `name`'s file.
  virtual std::string Resolve(const FileName& name, FileStep step, FileSystem& fs) const = 0;
  virtual PathParts SplitPath(const std::string& path) const = 0;
  // True for a path that names its place on its own: from the root, or on Windows from a
  // drive's root or a share.
  virtual bool IsAbsolutePath(std::string_view path) const = 0;
  // The separator JoinPath puts between a non-empty `directory` and a name.
  virtual std::string_view PathSeparatorAfter(std::string_view directory) const = 0;

  // `name` inside `directory` ("" for the current directory).
  std::string JoinPath(const std::string& directory, const std::string& name) const;
};

// The host path for `name`, by the names of `fs`. `\` and `/` both separate. On a host
// whose names are case-sensitive, each component of its text is taken as it is when it
// exists, else as spelled in the name as typed when that exists, else as the entry of its
// directory that matches it ignoring ASCII case (the first in byte order); a last component
// found nowhere stays as it is. Refused characters end the run with "Bad file name", a drive
// the host lacks with "Device unavailable", a missing directory with "Path not found", all
// before anything is created; other lookup failures with the message of `step`.
std::string ResolveFileName(const FileName& name, FileStep step, FileSystem& fs);

// True when the name holds a byte below 32, a wildcard or one of `"+,:;<=>[]|` (the colon
// of a leading drive letter aside), or is empty.
bool IsRefusedFileName(std::string_view name);

// The pieces of names every host's rules share.
// True when `name` starts with a drive letter and a colon.
bool HasDriveLetter(std::string_view name);
// `\` and `/` both separate.
inline bool IsSeparator(char c) { return c == '/' || c == '\\'; }
// The components between separators, empty ones left out.
std::vector<std::string> SplitComponents(std::string_view path);

}  // namespace dezaridu
