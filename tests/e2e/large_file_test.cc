// Files that a 32-bit build must take as a 64-bit one does: longer than 2 GiB and 4 GiB (past
// a 32-bit off_t, and past a 32-bit size_t) and dated after January 2038 (past a 32-bit
// time_t). Each session loads them, saves with Ctrl-F10 and leaves both files byte for byte
// as the game reads them. The long files are sparse: a few lines, then a hole of zeros.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "e2e/form_screen.h"
#include "e2e/pty_session.h"
#include "scratch_dir.h"

namespace dezaridu::e2e {
namespace {

const std::string kConfig =
    Lines({"C:\\BBS\\DOOR.SYS", "The Board", "John", "Smith", "5", "100", "BANKRUPT"});
const std::string kComments =
    Lines({"Win one", "Win two", "Win three", "Win four", "Win five", "Loss one", "Loss two",
           "Loss three", "Loss four", "Loss five"});

constexpr std::int64_t kGiB = std::int64_t{1} << 30;
// 2040-01-01 00:00:00 UTC.
constexpr std::int64_t kIn2040 = 2208988800;

// What a session finds in its directory.
struct File {
  std::string name;
  std::string lines;
  std::int64_t length = 0;  // more than the lines: zeros up to it
  bool datedIn2040 = false;
};

// The length of the file named `path`, or -1.
std::int64_t LengthOf(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? static_cast<std::int64_t>(info.st_size) : -1;
}

// Writes `file` into `dir`; false when this file system cannot hold a file that long.
bool Lay(const ScratchDir& dir, const File& file) {
  dir.Write(file.name, file.lines);
  const std::string path = dir.PathOf(file.name);
  if (file.length > 0 && truncate(path.c_str(), static_cast<off_t>(file.length)) != 0) {
    EXPECT_TRUE(errno == EFBIG || errno == ENOSPC) << path << ": " << std::strerror(errno);
    return false;
  }
  if (file.datedIn2040) {
    const timespec times[2] = {{static_cast<time_t>(kIn2040), 0},
                               {static_cast<time_t>(kIn2040), 0}};
    EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << std::strerror(errno);
  }
  return true;
}

TEST(LargeFile, LoadedAndSavedAsTheGameReadsThem) {
  struct {
    const char* what;
    std::vector<File> files;
    const char* secondName;  // a hard link to MG.CFG, so that it is saved in place
  } kCases[] = {
      {"a configuration file of 3 GiB: seven lines, then zeros",
       {{"MG.CFG", kConfig, 3 * kGiB}, {"MG.TXT", kComments}},
       nullptr},
      {"a comments file of 5 GiB: ten lines, then zeros",
       {{"MG.CFG", kConfig}, {"MG.TXT", kComments, 5 * kGiB}},
       nullptr},
      {"a configuration file of 5 GiB with a second name: written in place, its tail cut away",
       {{"MG.CFG", kConfig, 5 * kGiB}, {"MG.TXT", kComments}},
       "LINK.CFG"},
      {"both files dated 2040",
       {{"MG.CFG", kConfig, 0, true}, {"MG.TXT", kComments, 0, true}},
       nullptr},
      {"both files dated 2040, the configuration file with a second name",
       {{"MG.CFG", kConfig, 0, true}, {"MG.TXT", kComments, 0, true}},
       "LINK.CFG"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    bool laid = true;
    for (const File& file : c.files) laid = laid && Lay(dir, file);
    if (!laid) {
      std::cout << "skipped, the file system holds no file that long: " << c.what << "\n";
      continue;
    }
    if (c.secondName != nullptr) {
      ASSERT_EQ(link(dir.PathOf("MG.CFG").c_str(), dir.PathOf(c.secondName).c_str()), 0);
    }
    PtySession session(EditorOptions(dir));
    ASSERT_TRUE(session.WaitFor(EditingBegun)) << session.Dump();
    session.SendKeys(keys::kCtrlF10);
    auto status = session.WaitForExit();
    ASSERT_TRUE(status) << "editing did not end\n" << session.Dump();
    EXPECT_EQ(status->Describe(), "exit 0") << session.Dump();
    // The length first: a failed save would leave gigabytes to read.
    for (const File& file : c.files) {
      ASSERT_EQ(LengthOf(dir.PathOf(file.name)), static_cast<std::int64_t>(file.lines.size()))
          << file.name << "\n"
          << session.Dump();
      EXPECT_EQ(dir.Read(file.name), file.lines) << file.name;
    }
    if (c.secondName != nullptr) {
      EXPECT_EQ(dir.Read(c.secondName), kConfig) << "the second name lost the file";
    }
  }
}

}  // namespace
}  // namespace dezaridu::e2e
