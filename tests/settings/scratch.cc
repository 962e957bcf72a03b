// Test helpers: files with permission bits, fatal outcomes, dropping privileges.
#include "scratch.h"

#include <dirent.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace dezaridu {

// Writes through the two-argument overload first and only then applies `mode`. A failing chmod
// adds a nonfatal failure, so the test goes on with the file's earlier bits.
void WriteBytes(const std::filesystem::path& file, std::string_view bytes, mode_t mode) {
  WriteBytes(file, bytes);
  if (chmod(file.c_str(), mode) != 0) ADD_FAILURE() << "chmod " << file;
}

// Leaves out "." and "..", sorts by byte value and joins the names with single spaces, so {"copy",
// "MG.CFG"} gives "MG.CFG copy". A directory that cannot be opened gives "".
std::string ListNames(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(directory.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  std::string joined;
  for (const std::string& name : names) joined += (joined.empty() ? "" : " ") + name;
  return joined;
}

// Sets all seven string members, which is why kNewContent has exactly seven "new" lines.
SettingsRecord NewSettings() {
  SettingsRecord record;
  for (std::string* member :
       {&record.bbsFilePath, &record.bbsName, &record.sysopFirstName, &record.sysopLastName,
        &record.playsPerDay, &record.jokerProbability, &record.bankruptMode}) {
    *member = "new";
  }
  return record;
}

uid_t UnprivilegedUid() {
  const passwd* user = getpwnam("nobody");
  // Falls back to the fixed id 65534 when the user database has no "nobody" entry.
  return user != nullptr ? user->pw_uid : 65534;
}

gid_t UnprivilegedGid() {
  const passwd* user = getpwnam("nobody");
  return user != nullptr ? user->pw_gid : 65534;
}

// A failing pipe returns a default Outcome after recording a failure. Exit 102 means something
// escaped `prepare` or RunCatching, and 103 means the Outcome bytes did not all go into the pipe;
// either one fails the status check below.
Outcome RunInChild(const std::function<void()>& prepare, const std::function<void()>& action) {
  int channel[2];
  if (pipe(channel) != 0) {
    ADD_FAILURE() << "pipe";
    return {};
  }
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    Outcome outcome;
    try {
      prepare();
      outcome = RunCatching(action);
    } catch (...) {
      _exit(102);
    }
    const bool sent = write(channel[1], &outcome, sizeof outcome) == sizeof outcome;
    _exit(sent ? 0 : 103);
  }
  // Closing the parent's write end lets read return 0 if the child dies without writing, instead
  // of blocking forever.
  close(channel[1]);
  Outcome outcome;
  const bool received = read(channel[0], &outcome, sizeof outcome) == sizeof outcome;
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the child ended with status " << status;
  EXPECT_TRUE(received);
  return outcome;
}

Outcome RunUnprivileged(const std::function<void()>& action) {
  const uid_t uid = UnprivilegedUid();
  const gid_t gid = UnprivilegedGid();
  const auto dropPrivileges = [uid, gid] {
    // Changes nothing unless running as root. The groups and gid must be dropped before the uid,
    // because after setresuid the process can no longer change them; exit 101 makes RunInChild's
    // status check fail.
    if (geteuid() != 0) return;
    if (setgroups(0, nullptr) != 0 || setresgid(gid, gid, gid) != 0 ||
        setresuid(uid, uid, uid) != 0) {
      _exit(101);
    }
  };
  return RunInChild(dropPrivileges, action);
}

}  // namespace dezaridu
