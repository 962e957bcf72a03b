// From a name as typed on the command line to a path on this host.
#pragma once

#include <string>
#include <string_view>
#include <utility>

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

// The host path for `name`. `\` and `/` both separate; each component of its text is taken as
// it is when it exists, else as spelled in the name as typed when that exists, else as the entry of
// its directory that matches it ignoring ASCII case (the first in byte order); a last component
// found nowhere stays as it is. Refused characters end the run with "Bad file name", a drive letter
// with "Device unavailable", a missing directory with "Path not found", all before anything is
// created; other lookup failures with the message of `step`.
std::string ResolveFileName(const FileName& name, FileStep step, FileSystem& fs);

// True when the name holds a byte below 32, a wildcard or one of `"+,:;<=>[]|` (the colon
// of a leading drive letter aside), or is empty.
bool IsRefusedFileName(std::string_view name);

// The directory part of a host path ("" for the current directory) and its last component.
struct PathParts {
  std::string directory;
  std::string base;
};
PathParts SplitPath(const std::string& path);

// True for a path that names its place on its own: from the root, or on Windows from a
// drive's root or a share.
bool IsAbsolutePath(std::string_view path);

// `name` inside `directory` ("" for the current directory).
std::string JoinPath(const std::string& directory, const std::string& name);
// The separator JoinPath puts between a non-empty `directory` and a name: none after a
// separator or a bare drive ("C:"), "\\" on Windows and "/" on POSIX otherwise.
std::string_view PathSeparatorAfter(std::string_view directory);

}  // namespace dezaridu
