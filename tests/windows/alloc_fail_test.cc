// Memory running out anywhere in a whole session at the console: dezaridu.exe with the
// allocation-failure seam (e2e/alloc_fail.cc) is run once for every allocation of the
// session, failing just that one, and once more failing that one and all after it. Every
// run must end by itself with status 0, or with status 1 and the report; the console
// handed back as found; each file holding its old or its new bytes, and nothing else left
// in the directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "e2e/alloc_sweep.h"
#include "scratch_dir.h"
#include "windows/console_driver.h"

namespace dezaridu::windows::driver {
namespace {

const std::filesystem::path kEditor = BuildPath(DEZARIDU_ALLOCFAIL_PROGRAM);

const std::vector<std::string> kFiles = {"MG.CFG", "MG.TXT"};

const std::wregex kReport(
    L"^(Out of memory|Out of string space) in module DEZARIDU at address "
    L"([0-9A-F]{4}:[0-9A-F]{4})");
const std::wstring kHitAnyKey = L"Hit any key to return to system";

HANDLE Open(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

// The console buffer's lines from the window's top down to the cursor's line, or to the
// window's bottom when that is further, trailing blanks removed. A report written at the
// form's last line goes on below the form's 25 rows, which are all the driver's screen
// holds.
std::vector<std::wstring> Lines() {
  std::vector<std::wstring> lines;
  HANDLE output = Open(L"CONOUT$");
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(output, &info)) {
    const SHORT last = std::max(info.srWindow.Bottom, info.dwCursorPosition.Y);
    for (SHORT row = info.srWindow.Top; row <= last; ++row) {
      std::wstring text(static_cast<std::size_t>(info.dwSize.X), L' ');
      DWORD read = 0;
      ReadConsoleOutputCharacterW(output, text.data(), static_cast<DWORD>(text.size()),
                                  COORD{0, row}, &read);
      text.resize(read);
      text.erase(text.find_last_not_of(L' ') + 1);
      lines.push_back(text);
    }
  }
  CloseHandle(output);
  return lines;
}

bool PromptShown(const std::vector<std::wstring>& lines) {
  return std::any_of(lines.begin(), lines.end(),
                     [](const std::wstring& line) { return line.starts_with(kHitAnyKey); });
}

// The failing place the report names; empty when there is none.
std::string ReportedPlace(const std::vector<std::wstring>& lines) {
  std::wsmatch match;
  for (const std::wstring& line : lines) {
    if (std::regex_search(line, match, kReport)) {
      const std::wstring place = match[2];
      return std::string(place.begin(), place.end());
    }
  }
  return "";
}

// Memory ran out before the console was taken: the start-up form of the report.
bool StartupReportShown(const std::vector<std::wstring>& lines) {
  return std::any_of(lines.begin(), lines.end(), [](const std::wstring& line) {
    return line.find(L"Out of memory") != std::wstring::npos;
  });
}

struct Outcome {
  std::optional<DWORD> status;
  std::string config;
  std::string comments;
  std::string place;  // the report's failing place, when there was one
};

// The seam's setting for the next run (the program inherits the driver's environment);
// an empty value removes it.
void SetSeam(const char* name, const std::string& value) {
  SetEnvironmentVariableA(name, value.empty() ? nullptr : value.c_str());
}

// Typing in field 1 and in the first winning comment (seven fields down), then Ctrl-F10:
// save both files and end. Typed ahead, before the program starts, so that every key
// pressed later for the report's wait comes after them.
std::vector<ConsoleKey> SessionKeys() {
  std::vector<ConsoleKey> keys = {TypedKey('X'), TypedKey('Y')};
  for (int i = 0; i < 7; ++i) keys.push_back(*NamedKey("Down"));
  keys.push_back(TypedKey('Z'));
  keys.push_back(*NamedKey("Ctrl-F10"));
  return keys;
}

// One session, answering the report's key wait. The wait throws away the keys typed before
// it begins, so a key is pressed again and again until the run ends.
Outcome RunSession(const ConsoleState& found) {
  ScratchDir dir;
  dir.Write("MG.CFG", e2e::kSweepOldConfig);
  dir.Write("MG.TXT", e2e::kSweepOldComments);
  Outcome run;
  ConsoleProgram program(kEditor, L"mg.cfg", dir.Path(), SessionKeys());
  // The screen is read only once the run has ended: wine's console was seen to stall a read
  // of the screen made while the report waited for its key, when the report had gone on
  // below the form's last row. The keys pressed meanwhile come after the session's
  // Ctrl-F10 and end only the report's wait.
  const auto deadline = std::chrono::steady_clock::now() + kDefaultTimeout;
  run.status = program.WaitForExit(std::chrono::milliseconds(100));
  while (!run.status && std::chrono::steady_clock::now() < deadline) {
    program.Type("x");
    run.status = program.WaitForExit(std::chrono::milliseconds(100));
  }
  const Screen screen = program.Read();
  const std::vector<std::wstring> lines = Lines();
  if (!run.status) {
    ADD_FAILURE() << "did not end\n" << screen.Dump();
    return run;
  }
  run.config = dir.Read("MG.CFG").value_or("(missing)");
  run.comments = dir.Read("MG.TXT").value_or("(missing)");
  run.place = ReportedPlace(lines);

  const ConsoleState left = ReadConsoleState();
  EXPECT_EQ(left, found) << screen.Dump();
  if (!(left == found)) WriteConsoleState(found);
  EXPECT_TRUE(screen.cursor.visible && screen.cursor.column == 1)
      << "cursor not handed back in column 1\n"
      << screen.Dump();
  if (*run.status == 1) {
    EXPECT_TRUE(run.place.empty() || PromptShown(lines)) << "no key wait\n" << screen.Dump();
    EXPECT_TRUE(!run.place.empty() || StartupReportShown(lines)) << "no report\n" << screen.Dump();
  } else {
    EXPECT_EQ(*run.status, 0u) << screen.Dump();
  }
  EXPECT_EQ(dir.Entries(), kFiles) << "a file left behind";
  return run;
}

class AllocationFailure : public testing::Test {
 protected:
  void SetUp() override {
    found_ = ReadConsoleState();
    const std::filesystem::path count = side_.Path() / "count";
    SetSeam("DEZARIDU_ALLOC_FAIL_AT", "");
    SetSeam("DEZARIDU_ALLOC_FAIL_FROM", "");
    SetSeam("DEZARIDU_ALLOC_COUNT_FILE", count.string());
    const Outcome clean = RunSession(found_);
    SetSeam("DEZARIDU_ALLOC_COUNT_FILE", "");
    ASSERT_EQ(clean.status, std::optional<DWORD>(0));
    newConfig_ = clean.config;
    newComments_ = clean.comments;
    ASSERT_NE(newConfig_, e2e::kSweepOldConfig);
    ASSERT_NE(newComments_, e2e::kSweepOldComments);
    total_ = std::stoull(side_.Read("count").value_or("0"));
    ASSERT_GT(total_, 0u);
  }

  void TearDown() override {
    SetSeam("DEZARIDU_ALLOC_FAIL_AT", "");
    SetSeam("DEZARIDU_ALLOC_FAIL_FROM", "");
  }

  // The failing places the reports named, in code order.
  std::set<std::string> Sweep(const char* variable) {
    std::set<std::string> places;
    int failures = 0;
    int ended1 = 0;
    const auto start = std::chrono::steady_clock::now();
    for (unsigned long long n = 1; n <= total_ + 1; ++n) {
      SCOPED_TRACE(std::string(variable) + "=" + std::to_string(n));
      SetSeam(variable, std::to_string(n));
      const Outcome run = RunSession(found_);
      if (!run.status) break;
      if (*run.status == 1) ++ended1;
      if (!run.place.empty()) places.insert(run.place);
      e2e::ExpectSweptFiles(*run.status == 0, {run.config, run.comments},
                            {newConfig_, newComments_});
      if (HasFailure() && ++failures >= 5) break;  // enough to read; the rest would repeat
    }
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    std::printf(
        "%s: %llu allocations in a session, %llu runs in %lld s, %d ended with the "
        "report\n",
        variable, total_, total_ + 1, static_cast<long long>(seconds.count()), ended1);
    return places;
  }

  ScratchDir side_;  // the seam's count, kept out of the editor's directory
  ConsoleState found_;
  unsigned long long total_ = 0;
  std::string newConfig_;
  std::string newComments_;
};

TEST_F(AllocationFailure, AnySingleAllocationFailing) {
  e2e::ExpectSweptPlaces(Sweep("DEZARIDU_ALLOC_FAIL_AT"));
}

TEST_F(AllocationFailure, EveryAllocationFailingFromSomePointOn) {
  Sweep("DEZARIDU_ALLOC_FAIL_FROM");
}

}  // namespace
}  // namespace dezaridu::windows::driver
