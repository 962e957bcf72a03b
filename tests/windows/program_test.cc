// dezaridu.exe as a sysop runs it with keys from a file: started on a command line of its
// own with standard input and output redirected to files and no console, then its exit
// status, its standard output and the files it left are read back. What needs a real
// console (key events, cells) is the console driver's to check.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "scratch_dir.h"

namespace {

using dezaridu::ScratchDir;

// The program under test, as the test's command line names it (a POSIX path under wine).
std::wstring program;

std::wstring Widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// A path of the wine host's own file system names its Z: drive.
std::wstring WindowsPath(std::string path) {
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return Widen(path);
}

struct Outcome {
  DWORD status = 0;
  std::string output;
};

// Runs `dezaridu.exe tail` in `directory` with the keys on standard input, detached from
// any console: the form goes nowhere, the report to standard output.
Outcome RunProgram(const ScratchDir& directory, const std::wstring& tail, const std::string& keys) {
  directory.Write("keys.bin", keys);
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE input = CreateFileW((directory.Path() / "keys.bin").c_str(), GENERIC_READ, FILE_SHARE_READ,
                             &inherited, OPEN_EXISTING, 0, nullptr);
  HANDLE output = CreateFileW((directory.Path() / "output.bin").c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ, &inherited, CREATE_ALWAYS, 0, nullptr);
  EXPECT_NE(input, INVALID_HANDLE_VALUE);
  EXPECT_NE(output, INVALID_HANDLE_VALUE);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = output;
  std::wstring commandLine = L"\"" + program + L"\"" + tail;
  PROCESS_INFORMATION process{};
  const BOOL started =
      CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS,
                     nullptr, directory.Path().c_str(), &startup, &process);
  CloseHandle(input);
  CloseHandle(output);
  Outcome run;
  EXPECT_TRUE(started) << "CreateProcessW failed: " << GetLastError();
  if (!started) return run;
  // Only a guard against a hang: a run takes well under a second.
  if (WaitForSingleObject(process.hProcess, 120000) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 99);
    WaitForSingleObject(process.hProcess, INFINITE);
    ADD_FAILURE() << "dezaridu.exe did not end";
  }
  GetExitCodeProcess(process.hProcess, &run.status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  run.output = directory.Read("output.bin").value_or("");
  DeleteFileW((directory.Path() / "keys.bin").c_str());
  DeleteFileW((directory.Path() / "output.bin").c_str());
  return run;
}

const std::string kCtrlF10{'\0', '\x67'};
const std::string kDown{'\0', '\x50'};
const std::string kEnd{'\0', '\x4f'};

constexpr char kConfig[] = "C:\\BBS\\FILE\r\nThe Board\r\nAnn\r\nSysop\r\n5\r\n100\r\nBANKRUPT\r\n";

TEST(ProgramTest, HelpAndVersionAnswerOnStandardOutputWithWindowsLineEnds) {
  struct {
    std::wstring tail;
    std::string first;  // the first line
  } kCases[] = {
      {L" /?", "Usage: dezaridu NAME.CFG\r\n"},
      {L" --help  ", "Usage: dezaridu NAME.CFG\r\n"},
      {L" -h", "Usage: dezaridu NAME.CFG\r\n"},
      {L" --version", "dezaridu " DEZARIDU_VERSION "\r\n"},
  };
  for (const auto& c : kCases) {
    ScratchDir directory;
    const Outcome run = RunProgram(directory, c.tail, "");
    EXPECT_EQ(run.status, 0u);
    EXPECT_EQ(run.output.substr(0, c.first.size()), c.first);
    EXPECT_EQ(run.output.find("\r\n\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(directory.Path() / "MG.CFG"));
  }
}

TEST(ProgramTest, KeysFromAFileEditAndSaveBothFiles) {
  ScratchDir directory;
  directory.Write("MG.CFG", kConfig);
  // The BBS name's end, a word typed there; Ctrl-C is an ordinary key that types nothing;
  // the first winning comment typed (so that MG.TXT is written); Ctrl-F10.
  const std::string keys = kDown + kEnd + "!\x03" + kDown + kDown + kDown + kDown + kDown + kDown +
                           "Well done" + kCtrlF10;
  const Outcome run = RunProgram(directory, L" mg.cfg", keys);
  EXPECT_EQ(run.status, 0u) << run.output;
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(directory.Read("MG.CFG").value_or("(no file)"),
            "C:\\BBS\\FILE\r\nThe Board!\r\nAnn\r\nSysop\r\n5\r\n100\r\nBANKRUPT\r\n");
  EXPECT_EQ(directory.Read("MG.TXT").value_or("(no file)"),
            "Well done\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
}

TEST(ProgramTest, KeysRunningOutSaveNothing) {
  ScratchDir directory;
  directory.Write("MG.CFG", kConfig);
  const Outcome run = RunProgram(directory, L" MG.CFG", "typed, never saved");
  EXPECT_EQ(run.status, 1u);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(directory.Read("MG.CFG").value_or("(no file)"), kConfig);
}

TEST(ProgramTest, FatalReportGoesToStandardOutputWithoutAKeyWait) {
  ScratchDir directory;
  const Outcome run = RunProgram(directory, L" NODIR\\X.CFG", kCtrlF10);
  EXPECT_EQ(run.status, 1u);
  EXPECT_EQ(run.output, "\r\nPath not found in module DEZARIDU at address 0030:0005\r\n");
  EXPECT_FALSE(std::filesystem::exists(directory.Path() / "MG.TXT"));
}

TEST(ProgramTest, NoNameShowsTheUsageAndEnds) {
  ScratchDir directory;
  const Outcome run = RunProgram(directory, L"   ", "");
  EXPECT_EQ(run.status, 0u);
  EXPECT_EQ(run.output, "");
  EXPECT_FALSE(std::filesystem::exists(directory.Path() / "MG.TXT"));
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: windows_program_tests PATH-OF-dezaridu.exe\n");
    return 2;
  }
  program = WindowsPath(argv[1]);
  return RUN_ALL_TESTS();
}
