// Runs the editor beside dialog and the floor in one run and writes the report:
//   dezaridu_bench [--runs N] [--idle-seconds S] [--large-runs N] [--sizes 1,10,100]
//                  [--output FILE]
#include <sys/utsname.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/contender.h"
#include "bench/form_sample.h"
#include "bench/large_file.h"
#include "bench/report.h"

namespace dezaridu::bench {
namespace {

// Splits PATH at each colon, or "/usr/bin:/bin" when PATH is unset, and returns the first
// directory plus "/" plus name that access reports as executable. It returns nullopt when no
// directory holds one.
std::optional<std::string> OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    std::string candidate = dir + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

// Runs the command through the shell and gathers everything it prints, 256 bytes at a time. The
// result is empty when popen fails.
std::string CommandOutput(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

#ifdef __clang__
constexpr char kCompiler[] = "clang";
#else
constexpr char kCompiler[] = "g++";
#endif

// Builds the report's one-sentence description of the machine from several parts: the UTC date,
// the first "model name" line of /proc/cpuinfo, the online CPU count, the uname kernel name and
// release, the compiler, dialog's version when it was found, and the first field of /proc/loadavg.
// Any part that cannot be read is shown as "?" or left out.
std::string Machine(const std::optional<std::string>& dialog) {
  std::string cpu;
  std::ifstream info("/proc/cpuinfo");
  for (std::string line; std::getline(info, line);) {
    if (line.rfind("model name", 0) == 0) {
      // Skips the colon and the blank after it. For example, "model name\t: X" yields "X".
      cpu = line.substr(line.find(':') + 2);
      break;
    }
  }
  utsname system{};
  uname(&system);
  char date[32];
  std::time_t now = std::time(nullptr);
  std::strftime(date, sizeof date, "%Y-%m-%d", std::gmtime(&now));
  std::string text = "Run of " + std::string(date) + " on " + (cpu.empty() ? "?" : cpu) + " (" +
                     std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) + " CPUs), " + system.sysname +
                     " " + system.release + ", built with " + kCompiler + " " + __VERSION__;
  // stderr is merged into the output, and the first nine characters are cut off before the rest is
  // appended.
  if (dialog) text += ", dialog " + CommandOutput(*dialog + " --version 2>&1").substr(9);
  // Timings move with whatever else the machine does: the load says how quiet it was.
  std::ifstream loadFile("/proc/loadavg");
  std::string load;
  if (loadFile >> load) text += "; load average " + load + " at the start";
  return text + ".";
}

// The expected rows are computed once, when the test is made. The test holds when all 25 rows
// match exactly and the cursor is visible at row 3, column 35, where the first field starts.
ScreenTest SampleFormShown() {
  return [rows = SampleScreenRows()](const e2e::VirtualTerminal& t) {
    for (int row = 1; row <= kRows; ++row) {
      if (t.RowText(row) != rows[static_cast<std::size_t>(row - 1)]) return false;
    }
    return t.Cursor().visible && t.Cursor().row == 3 && t.Cursor().column == 35;
  };
}

// dialog's form with the same labels, values and widths. Its rows count inside its box,
// without the form's two empty rows; columns as the form's, two to the left.
Contender DialogContender(const std::string& path) {
  Contender dialog;
  dialog.name = "dialog";
  // These are dialog's --form text, height, width and form height; a height of 0 lets dialog size
  // the box.
  dialog.argv = {path, "--no-shadow", "--form", FormTexts()[0].text, "0", "80", "17"};
  // Each field adds eight arguments: the label at row i+1 and column 1, then the value, row,
  // column, width and a final 0. A field at column 35 is placed at column 33.
  for (int i = 0; i < kFieldCount; ++i) {
    const FormFieldPlace& field = FormFields()[static_cast<std::size_t>(i)];
    const std::string row = std::to_string(i + 1);
    dialog.argv.insert(dialog.argv.end(),
                       {field.label, row, "1", SampleFieldTexts()[static_cast<std::size_t>(i)], row,
                        std::to_string(field.column - 2), std::to_string(field.width), "0"});
  }
  const FormFieldPlace& last = FormFields().back();
  const std::string lastValue = SampleFieldTexts().back();
  // Because dialog lays out the form its own way, the test does not compare exact rows. It looks
  // for a row holding both the last label and its value, "<Cancel>" on any row, and a visible
  // cursor.
  dialog.formComplete = [last, lastValue](const e2e::VirtualTerminal& t) {
    bool lastField = false;
    bool buttons = false;
    for (int row = 1; row <= t.Rows(); ++row) {
      const std::string text = t.RowText(row);
      lastField |=
          text.find(last.label) != std::string::npos && text.find(lastValue) != std::string::npos;
      buttons |= text.find("<Cancel>") != std::string::npos;
    }
    return lastField && buttons && t.Cursor().visible;
  };
  return dialog;
}

// Runs one round of every contender in three phases. First each program is started in turn until
// its form shows. Then all of them idle together for idleSeconds. Last, each plays its keys and
// finishes in turn. A failure is stored in that run's error. A program that fails to start takes
// no part in the idle spell or the keys.
void RunRound(const std::vector<Contender>& contenders, std::vector<ContenderResults>& results,
              int round, int idleSeconds) {
  struct Live {
    std::size_t index;
    std::unique_ptr<ContenderRun> run;
  };
  std::vector<Live> live;
  // The order turns from round to round so that no program always goes first.
  for (std::size_t k = 0; k < contenders.size(); ++k) {
    // The start order rotates with the round. With three contenders in round 1, the order is 1, 2,
    // 0.
    const std::size_t i = (k + static_cast<std::size_t>(round)) % contenders.size();
    RunResult& result = results[i].runs.emplace_back();
    try {
      auto run = std::make_unique<ContenderRun>(contenders[i], result);
      run->WaitForForm();
      std::cerr << "  " << contenders[i].name << ": first screen " << result.firstScreenMilliseconds
                << " ms, " << result.firstScreenBytes << " bytes\n";
      live.push_back({i, std::move(run)});
    } catch (const std::exception& e) {
      result.error = e.what();
    }
  }
  // Every program begins its idle spell before the wait starts, so all the spells cover the same
  // stretch of time.
  for (Live& l : live) l.run->BeginIdle();
  const auto idleEnd = std::chrono::steady_clock::now() + std::chrono::seconds(idleSeconds);
  while (std::chrono::steady_clock::now() < idleEnd) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Each live session is pumped every 100 ms during the spell.
    for (Live& l : live) l.run->Pump();
  }
  for (Live& l : live) l.run->EndIdle();
  for (Live& l : live) {
    RunResult& result = results[l.index].runs.back();
    try {
      l.run->PlayKeys();
      l.run->Finish();
    } catch (const std::exception& e) {
      result.error = e.what();
    }
  }
}

// "1,10,100" gives {1, 10, 100}. An empty or non-numeric item makes std::stoul throw.
std::vector<std::size_t> Sizes(const std::string& list) {
  std::vector<std::size_t> sizes;
  std::istringstream in(list);
  for (std::string size; std::getline(in, size, ',');) sizes.push_back(std::stoul(size));
  return sizes;
}

// Options come in pairs. An unknown option returns 2, and a final option with no value is ignored.
// The function returns 1 when the output file cannot be written and 0 otherwise.
int Main(int argc, char** argv) {
  BenchSettings settings;
  std::string output;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    const std::string value = argv[i + 1];
    if (option == "--runs") {
      settings.runs = std::stoi(value);
    } else if (option == "--idle-seconds") {
      settings.idleSeconds = std::stoi(value);
    } else if (option == "--large-runs") {
      settings.largeRuns = std::stoi(value);
    } else if (option == "--sizes") {
      settings.sizes = Sizes(value);
    } else if (option == "--output") {
      output = value;
    } else {
      std::cerr << "unknown option " << option << "\n";
      return 2;
    }
  }

  std::vector<Contender> contenders;
  Contender floor;
  floor.name = "floor";
  // The floor only shows its frame and waits for one key, so it plays no script.
  floor.argv = {DEZARIDU_FLOOR_BINARY};
  floor.formComplete = SampleFormShown();
  floor.playsKeys = false;
  contenders.push_back(floor);
  Contender editor;
  editor.name = "dezaridu";
  // MG.CFG is the file that ContenderRun writes into each fresh directory.
  editor.argv = {DEZARIDU_BINARY, "MG.CFG"};
  editor.formComplete = SampleFormShown();
  editor.pastes = true;
  contenders.push_back(editor);
  const std::optional<std::string> dialogPath = OnPath("dialog");
  if (dialogPath) {
    contenders.push_back(DialogContender(*dialogPath));
  } else {
    std::cerr << "dialog is not installed: its column stays empty\n";
  }

  std::vector<ContenderResults> results;
  // Results are kept in the same order as contenders, so index i refers to the same program in
  // both.
  for (const Contender& c : contenders) results.push_back({c.name, {}});
  for (int round = 0; round < settings.runs; ++round) {
    std::cerr << "round " << round + 1 << " of " << settings.runs << "\n";
    RunRound(contenders, results, round, settings.idleSeconds);
  }
  for (const ContenderResults& c : results) {
    for (const RunResult& run : c.runs) {
      if (!run.error.empty()) std::cerr << c.name << " failed: " << run.error << "\n";
    }
  }

  std::vector<LargeFileResult> largeFiles;
  // When cat is not found on PATH, /bin/cat is used.
  const std::string cat = OnPath("cat").value_or("/bin/cat");
  for (std::size_t size : settings.sizes) {
    std::cerr << "large file: " << size << " MB\n";
    largeFiles.push_back(MeasureLargeFile(DEZARIDU_BINARY, cat, size, settings.largeRuns));
    if (!largeFiles.back().error.empty()) std::cerr << largeFiles.back().error << "\n";
  }

  const std::string report = Report(settings, results, largeFiles, Machine(dialogPath));
  std::cout << report;
  if (!output.empty()) {
    std::ofstream file(output);
    file << report;
    // The stream is checked after writing, which catches both a file that failed to open and a
    // failed write.
    if (!file) {
      std::cerr << "cannot write " << output << "\n";
      return 1;
    }
  }
  return 0;
}

}  // namespace
}  // namespace dezaridu::bench

int main(int argc, char** argv) { return dezaridu::bench::Main(argc, argv); }
