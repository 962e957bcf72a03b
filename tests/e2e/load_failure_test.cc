// A run whose files cannot be loaded ends before the form with the file's message, and
// leaves the directory as it found it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "e2e/program_under_test.h"
#include "e2e/pty_session.h"
#include "scratch_dir.h"

namespace dezaridu::e2e {
namespace {

using Files = std::map<std::string, std::string>;

Files Contents(const ScratchDir& dir) {
  Files files;
  for (const std::string& name : dir.Entries()) files[name] = dir.Read(name).value_or("<dir>");
  return files;
}

// Runs the editor on `name` in `dir`, its report going to a file, and checks that the run
// ends with `message` before the form is drawn.
void ExpectLoadFailure(const ScratchDir& dir, const std::string& name, const std::string& message) {
  ScratchDir out;
  SessionOptions options;
  options.argv = {EditorUnderTest(DEZARIDU_BINARY), name};
  options.workingDirectory = dir.Path();
  options.standardOutput = Stream::ToFile(out.PathOf("report.txt"));
  PtySession session(options);
  auto status = session.WaitForExit();
  ASSERT_TRUE(status) << session.Dump();
  EXPECT_EQ(status->Describe(), "exit 1");
  EXPECT_TRUE(std::regex_match(
      out.Read("report.txt").value_or(""),
      std::regex("\r\n" + message + " in module DEZARIDU at address [0-9A-F]{4}:[0-9A-F]{4}\r\n")))
      << out.Read("report.txt").value_or("");
  // The title is up, the form is not.
  EXPECT_EQ(session.Screen().RowText(3), "") << session.Dump();
}

TEST(LoadFailure, EndsBeforeTheFormWithTheMessageAndCreatesNothing) {
  const std::string sevenLines = "a\r\nb\r\nc\r\nd\r\n5\r\n100\r\nBANKRUPT\r\n";
  struct {
    const char* what;
    std::string name;
    Files before;
    std::string message;
  } kCases[] = {
      {"a missing directory", "nodir/mg.cfg", {}, "Path not found"},
      {"a refused character", "a+b.cfg", {}, "Bad file name"},
      {"a drive letter", "c:mg.cfg", {}, "Device unavailable"},
      {"a short configuration file",
       "mg.cfg",
       {{"MG.CFG", "one\r\ntwo\r\n"}},
       "Input past end of file"},
      {"a short comments file",
       "mg.cfg",
       {{"MG.CFG", sevenLines}, {"MG.TXT", "w1\r\nw2\r\n"}},
       "Input past end of file"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    for (const auto& [name, bytes] : c.before) dir.Write(name, bytes);
    ExpectLoadFailure(dir, c.name, c.message);
    EXPECT_EQ(Contents(dir), c.before);
  }
}

// A FIFO as either file: no other program will ever write to it, so the run must not wait
// for one.
TEST(LoadFailure, FifoIsAnUnavailableDeviceAndNeverWaitedOn) {
  const struct {
    const char* what;
    const char* fifo;
    Files regular;
  } kCases[] = {
      {"the configuration file", "MG.CFG", {}},
      {"the comments file", "MG.TXT", {{"MG.CFG", "a\r\nb\r\nc\r\nd\r\n5\r\n100\r\nBANKRUPT\r\n"}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    for (const auto& [name, bytes] : c.regular) dir.Write(name, bytes);
    ASSERT_EQ(mkfifo(dir.PathOf(c.fifo).c_str(), 0666), 0);
    ExpectLoadFailure(dir, "mg.cfg", "Device unavailable");
    struct stat info {};
    ASSERT_EQ(lstat(dir.PathOf(c.fifo).c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    for (const auto& [name, bytes] : c.regular) EXPECT_EQ(dir.Read(name), bytes);
  }
}

}  // namespace
}  // namespace dezaridu::e2e
