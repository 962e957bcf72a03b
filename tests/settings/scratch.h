// What the settings tests share: a fresh directory per test, files as bytes, the fatal
// error an action raises, and running an action as an unprivileged user.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <string>
#include <string_view>

#include "e2e/scratch_dir.h"
#include "outcome.h"
#include "settings/settings_record.h"
#include "support/fatal_error.h"

namespace dezaridu {

// A fresh directory, open to every user, removed with everything in it at the end.
using e2e::ScratchDir;

class CurrentDirectory {
 public:
  explicit CurrentDirectory(const std::string& directory);
  ~CurrentDirectory();
  CurrentDirectory(const CurrentDirectory&) = delete;
  CurrentDirectory& operator=(const CurrentDirectory&) = delete;

 private:
  int previous_;
};

void WriteBytes(const std::string& path, std::string_view bytes, mode_t mode = 0644);
std::string ReadBytes(const std::string& path);
bool Exists(const std::string& path);
// The entry names of a directory, sorted.
std::string ListNames(const std::string& directory);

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
