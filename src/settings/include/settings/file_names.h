// From a name as typed on the command line to a path on this host.
#pragma once

#include <string>
#include <string_view>

#include "settings/file_errors.h"
#include "settings/file_system.h"

namespace dezaridu {

// The host path for `name`. `\` and `/` both separate; each component is taken as it is
// when it exists, else as spelled in the name as typed (RememberNameAsTyped) when that
// exists, else as the entry of its directory that matches it ignoring ASCII case (the
// first in byte order); a last component found nowhere stays as it is. Refused
// characters end the run with "Bad file name", a drive letter with "Device unavailable",
// a missing directory with "Path not found", all before anything is created; other lookup
// failures with the message of `step`.
std::string ResolveFileName(std::string_view name, FileStep step, FileSystem& fs);

// The command-line text before it was upper-cased. A name whose upper-cased text is the
// remembered one's looks for the spelling as typed before any other letter case, so that
// "case.cfg" finds case.cfg beside Case.cfg.
void RememberNameAsTyped(std::string typed);

// True when the name holds a byte below 32, a wildcard or one of `"+,:;<=>[]|` (the colon
// of a leading drive letter aside), or is empty.
bool IsRefusedFileName(std::string_view name);

// The directory part of a host path ("" for the current directory) and its last component.
struct PathParts {
  std::string directory;
  std::string base;
};
PathParts SplitPath(const std::string& path);

// `name` inside `directory` ("" for the current directory).
std::string JoinPath(const std::string& directory, const std::string& name);

}  // namespace dezaridu
