// The host file system seam: interrupted calls are made again, and a fatal error on the
// way out leaves no descriptor open.
#include "settings/file_system.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>

#include "failing_file_system.h"
#include "scratch.h"
#include "settings/settings_files.h"

namespace dezaridu {
namespace {

std::atomic<int> interruptions{0};

void CountInterruption(int) { interruptions.fetch_add(1); }

// The state letter of thread `tid` from /proc: 'S' while it sleeps in a call.
char ThreadState(pid_t tid) {
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const size_t close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() ? '?' : line[close + 2];
}

// The descriptors this process holds, as /proc lists them.
std::string OpenDescriptors() { return ListNames("/proc/self/fd"); }

TEST(PosixFileSystem, ReadInterruptedBySignalIsMadeAgain) {
  // Without SA_RESTART the kernel hands EINTR back, as it would for any handler
  // installed that way.
  struct sigaction action {
  }, previous{};
  action.sa_handler = CountInterruption;
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);
  int channel[2];
  ASSERT_EQ(pipe(channel), 0);
  const pid_t reader = static_cast<pid_t>(syscall(SYS_gettid));
  const pthread_t readerThread = pthread_self();
  interruptions = 0;
  std::thread interrupter([&] {
    // Interrupt the read while it waits (several times), then let it finish.
    for (int sent = 0; sent < 3;) {
      if (ThreadState(reader) == 'S') {
        pthread_kill(readerThread, SIGUSR1);
        ++sent;
        while (interruptions < sent) std::this_thread::yield();
      }
      std::this_thread::yield();
    }
    const char byte = 'x';
    EXPECT_EQ(write(channel[1], &byte, 1), 1);
  });
  char byte = 0;
  EXPECT_EQ(RealFileSystem().Read(channel[0], &byte, 1), 1);
  EXPECT_EQ(byte, 'x');
  interrupter.join();
  EXPECT_EQ(interruptions, 3);
  close(channel[0]);
  close(channel[1]);
  sigaction(SIGUSR1, &previous, nullptr);
}

TEST(OpenFile, FatalErrorsLeaveNoFileOpen) {
  ScratchDirectory dir;
  WriteBytes(dir / "SHORT.CFG", "1\r\n2\r\n");
  WriteBytes(dir / "MG.CFG", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n");
  const std::string before = OpenDescriptors();
  SettingsRecord record;
  EXPECT_EQ(RunCatching([&] { LoadConfigFile(dir / "SHORT.CFG", record); }).number,
            kInputPastEndOfFile);
  FailingFileSystem fs;
  fs.FailOn(Call::Fsync, EIO);
  EXPECT_EQ(RunCatching([&] { SaveConfigFile(dir / "MG.CFG", record, fs); }).number,
            kDeviceIoError);
  EXPECT_EQ(OpenDescriptors(), before);
}

}  // namespace
}  // namespace dezaridu
