// What the settings tests share beside the scratch directories (scratch_dir.h): files with
// permission bits, the fatal error an action raises, and running an action as an
// unprivileged user.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "outcome.h"
#include "scratch_dir.h"
#include "settings/settings_record.h"
#include "support/fatal_error.h"

namespace dezaridu {

// WriteBytes, with the permission bits `mode`.
void WriteBytes(const std::filesystem::path& file, std::string_view bytes, mode_t mode);
// The entry names of a directory, sorted.
std::string ListNames(const std::filesystem::path& directory);

// The seven settings each "new", and the configuration file they make.
SettingsRecord NewSettings();
constexpr char kNewContent[] = "new\r\nnew\r\nnew\r\nnew\r\nnew\r\nnew\r\nnew\r\n";

// Runs `prepare` and then `action` in a child process; gives the fatal error `action`
// raised. For what must not touch the test process itself (limits, privileges).
Outcome RunInChild(const std::function<void()>& prepare, const std::function<void()>& action);

// Runs `action` in a child process as the user "nobody" when the tests run as root, so
// that permission bits stop it; as the current user otherwise.
Outcome RunUnprivileged(const std::function<void()>& action);

// The uid and gid the unprivileged child runs as.
uid_t UnprivilegedUid();
gid_t UnprivilegedGid();

}  // namespace dezaridu
