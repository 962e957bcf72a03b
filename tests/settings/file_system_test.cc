// Interrupted calls, and descriptors: a fatal error on the way out leaves none open.
#include "platform/posix/file_system.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

#include "failing_file_system.h"
#include "scratch.h"
#include "settings/file_system.h"
#include "settings/settings_files.h"
#include "support/termination.h"

namespace dezaridu {
namespace {

// The descriptors this process holds, as /proc lists them.
std::string OpenDescriptors() { return ListNames("/proc/self/fd"); }

constexpr char kSevenLines[] = "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n";
constexpr char kSavedLines[] = "s\r\ns\r\ns\r\ns\r\ns\r\ns\r\ns\r\n";

// How an action ended in a child process (the termination flag, once set, stays set).
enum class Ending { Normally, Terminated, Fatal, Otherwise };

Ending RunForked(const std::function<void()>& action) {
  const pid_t child = fork();
  if (child == 0) {
    try {
      action();
    } catch (const TerminationRaised&) {
      _exit(10);
    } catch (const FatalErrorRaised&) {
      _exit(20);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status)) return Ending::Otherwise;
  switch (WEXITSTATUS(status)) {
    case 0:
      return Ending::Normally;
    case 10:
      return Ending::Terminated;
    case 20:
      return Ending::Fatal;
  }
  return Ending::Otherwise;
}

// A call interrupted by a signal is made again, unless SIGTERM or SIGHUP asked the run to
// end while it was loading; a save goes on to the end whatever arrived.
TEST(InterruptedCalls, AreMadeAgainUnlessTheRunShouldEnd) {
  const struct {
    const char* what;
    bool saving;
    Call call;
    bool terminationRequested;
    Ending ending;
  } kCases[] = {
      {"probe open", false, Call::Open, false, Ending::Normally},
      {"read", false, Call::Read, false, Ending::Normally},
      {"probe open, asked to end", false, Call::Open, true, Ending::Terminated},
      {"read, asked to end", false, Call::Read, true, Ending::Terminated},
      {"save open, asked to end", true, Call::Open, true, Ending::Normally},
      {"save write, asked to end", true, Call::Write, true, Ending::Normally},
      {"save rename, asked to end", true, Call::RenameAt, true, Ending::Normally},
      {"save flush, asked to end", true, Call::Sync, true, Ending::Normally},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    WriteBytes(dir / "MG.CFG", kSevenLines);
    const Ending ending = RunForked([&] {
      if (c.terminationRequested) RequestTermination();
      FailingFileSystem fs;
      fs.FailOn(c.call, EINTR, "", 0, 3);
      SettingsRecord record;
      if (c.saving) {
        for (std::string* member :
             {&record.bbsFilePath, &record.bbsName, &record.sysopFirstName, &record.sysopLastName,
              &record.playsPerDay, &record.jokerProbability, &record.bankruptMode}) {
          *member = "s";
        }
        SaveConfigFile(dir / "MG.CFG", record, fs);
      } else {
        LoadConfigFile(dir / "MG.CFG", record, fs);
        if (record.bankruptMode != "7") _exit(30);
      }
      if (fs.failed() != 3) _exit(31);
    });
    EXPECT_EQ(ending, c.ending);
    EXPECT_EQ(ReadBytes(dir / "MG.CFG"), c.saving ? kSavedLines : kSevenLines);
  }
}

TEST(OpenFile, FatalErrorsLeaveNoFileOpen) {
  ScratchDir dir;
  WriteBytes(dir / "SHORT.CFG", "1\r\n2\r\n");
  WriteBytes(dir / "MG.CFG", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n");
  const std::string before = OpenDescriptors();
  SettingsRecord record;
  EXPECT_EQ(
      RunCatching([&] { LoadConfigFile(dir / "SHORT.CFG", record, RealFileSystem()); }).number,
      kInputPastEndOfFile);
  FailingFileSystem fs;
  fs.FailOn(Call::Sync, EIO);
  EXPECT_EQ(RunCatching([&] { SaveConfigFile(dir / "MG.CFG", record, fs); }).number,
            kDeviceIoError);
  EXPECT_EQ(OpenDescriptors(), before);
}

}  // namespace
}  // namespace dezaridu
