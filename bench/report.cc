#include "bench/report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>

namespace dezaridu::bench {
namespace {

using Values = std::vector<double>;
constexpr std::size_t kMegabyte = 1000 * 1000;
constexpr double kMebibyteKib = 1024;

std::optional<double> Median(Values values) {
  if (values.empty()) return std::nullopt;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// Whole numbers with thousands separators, as the issue writes them (3,044).
std::string Whole(double value) {
  const std::string digits = Fixed(value < 0 ? -value : value, 0);
  std::string out = value < 0 ? "-" : "";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string Show(const std::optional<double>& value, int decimals) {
  if (!value) return "n/a";
  return decimals == 0 ? Whole(*value) : Fixed(*value, decimals);
}

std::string Ratio(const std::optional<double>& value, const std::optional<double>& base) {
  if (!value || !base || *base <= 0) return "";
  return Fixed(*value / *base, 2) + "x";
}

std::string Verdict(const std::optional<double>& value, const std::function<bool(double)>& met) {
  if (!value) return "no data";
  return met(*value) ? "met" : "**not met**";
}

const ContenderResults* Find(const std::vector<ContenderResults>& all, const std::string& name) {
  for (const ContenderResults& c : all) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

// One value per good run.
Values PerRun(const ContenderResults* c, const std::function<double(const RunResult&)>& get) {
  Values values;
  if (!c) return values;
  for (const RunResult& run : c->runs) {
    if (run.error.empty()) values.push_back(get(run));
  }
  return values;
}

// Every sample of every good run.
Values PerKey(const ContenderResults* c, std::vector<KeySample> RunResult::*samples,
              const std::function<double(const KeySample&)>& get) {
  Values values;
  if (!c) return values;
  for (const RunResult& run : c->runs) {
    if (!run.error.empty()) continue;
    for (const KeySample& sample : run.*samples) values.push_back(get(sample));
  }
  return values;
}

double Bytes(const KeySample& s) { return static_cast<double>(s.output.size()); }
double Latency(const KeySample& s) { return s.milliseconds; }

struct Row {
  std::string measure;
  std::string floor, editor, dialog, editorRatio, dialogRatio;
  std::string goal, verdict;
};

std::string Table(const std::vector<Row>& rows) {
  std::string out =
      "| Measure | floor (`cat` for large files) | dezaridu | dialog | dezaridu / floor | "
      "dialog / floor | Goal for dezaridu | Verdict |\n"
      "|---|--:|--:|--:|--:|--:|---|---|\n";
  for (const Row& r : rows) {
    out += "| " + r.measure + " | " + r.floor + " | " + r.editor + " | " + r.dialog + " | " +
           r.editorRatio + " | " + r.dialogRatio + " | " + r.goal + " | " + r.verdict + " |\n";
  }
  return out;
}

// The sample whose byte count is nearest the median: what a typical key of that kind sends.
std::string TypicalOutput(const ContenderResults* c, std::vector<KeySample> RunResult::*samples) {
  std::optional<double> median = Median(PerKey(c, samples, Bytes));
  const KeySample* typical = nullptr;
  for (const RunResult& run : c->runs) {
    if (!median || !run.error.empty()) continue;
    for (const KeySample& sample : run.*samples) {
      if (!typical || std::abs(Bytes(sample) - *median) < std::abs(Bytes(*typical) - *median)) {
        typical = &sample;
      }
    }
  }
  if (!typical) return "n/a";
  const std::size_t n = typical->output.size();
  return "`" + Escaped(typical->output) + "` (" + Whole(Bytes(*typical)) +
         (n == 1 ? " byte)" : " bytes)");
}

const char kMethod[] = R"(## Method

One harness program (`bench/`) starts each program in a pseudo-terminal of 80x25 whose
output feeds a real terminal emulator library, as the end-to-end tests do (TERM
xterm-256color, a UTF-8 locale). Three programs run in the same run, one after the other
in each round, several rounds each; every figure is the median over all rounds.

- **floor**: a minimal program of ours that sends the whole form with the sample settings
  (all 2,000 cells, colours and glyphs), pre-rendered when it was built, in one write, then
  waits for a key. It is what any program must at least pay.
- **dezaridu**: the editor, built Release, on a sample configuration file and comments file
  (ordinary short values in all 17 fields).
- **dialog**: Debian's `dialog --form` with the same 17 labels and values and fields of the
  same widths, in its own blue look. Its box cannot hold 19 rows, so the two empty rows
  between the settings and the comments are left out, and it runs with `--no-shadow` so
  that the 55-column comment fields fit in 80 columns.

What is measured:

- **First full screen**: from just before the program is started to the arrival of the
  last byte of its first screen, once the emulated screen shows the complete form and the
  program sleeps in read/poll (from `/proc/PID/stat` and `/proc/PID/syscall`). Beside it
  the CPU time the program used up to then, which other work on the machine disturbs
  less than the wall time. Bytes: all the program wrote up to then.
- **Bytes per key**: one key is sent, the harness waits for the screen to change as that
  key should change it and for the program to sleep waiting for the next key, and counts
  every byte written in between. The script: Down through all 17 fields, Up back to the
  first comment, 40 letters typed into each of five comments (200 keys, each letter
  differing from the cell it lands on), Down between them, Left and then Right within
  the last, Del there, and for dezaridu Ctrl-F4 on that comment and Down plus Ctrl-F5 on
  each of the five below it. dialog inserts where dezaridu overwrites; typing a letter is
  its nearest equivalent, as are Right, Down and Del. Arrow keys are sent as the
  terminal would send them: SS3 when the program switched the cursor keys to application
  mode (dialog does), CSI otherwise.
- **Key to screen change**: for each of the 200 typed letters, from sending the key to the
  arrival of the output that shows it.
- **Idle**: all three programs wait on their first screen for the idle spell at once;
  CPU time from `/proc/PID/schedstat` (nanoseconds), wake-ups from the voluntary context
  switches in `/proc/PID/status`.
- **Peak resident memory**: `VmHWM` of `/proc/PID/status` just before the program is
  ended (after the keys). The floor is built and linked as the editor is (C++, its
  run-time linked in), so its figure is what the C library, the loader and the run-time
  alone cost.
- **Large files**: configuration files whose first line is 1, 10 and 100 MB (1 MB =
  1,000,000 bytes): time to the first screen and `VmHWM` of dezaridu, beside
  `cat FILE > /dev/null` on the same bytes in the same run, alternating: its wall time
  from start to end, and its `VmHWM` read as it exits (traced, in one extra run that also
  warms the cache; a child's `ru_maxrss` would count the harness's memory too).

The goals are the project's own; they are reported here as measured and never asserted
in a test.
)";

}  // namespace

std::string Report(const BenchSettings& settings, const std::vector<ContenderResults>& contenders,
                   const std::vector<LargeFileResult>& largeFiles, const std::string& machine) {
  const ContenderResults* floor = Find(contenders, "floor");
  const ContenderResults* editor = Find(contenders, "dezaridu");
  const ContenderResults* dialog = Find(contenders, "dialog");
  std::vector<Row> rows;

  auto perRun = [&](const std::string& measure, int decimals,
                    const std::function<double(const RunResult&)>& get, const std::string& goal,
                    const std::function<bool(double, std::optional<double>)>& met) {
    std::optional<double> f = Median(PerRun(floor, get));
    std::optional<double> e = Median(PerRun(editor, get));
    std::optional<double> d = Median(PerRun(dialog, get));
    rows.push_back({measure, Show(f, decimals), Show(e, decimals), Show(d, decimals), Ratio(e, f),
                    Ratio(d, f), goal,
                    goal.empty() ? "reported" : Verdict(e, [&](double v) { return met(v, f); })});
  };
  auto perKey = [&](const std::string& measure, std::vector<KeySample> RunResult::*samples,
                    const std::function<double(const KeySample&)>& get, int decimals,
                    const std::string& goal, const std::function<bool(double)>& met) {
    std::optional<double> e = Median(PerKey(editor, samples, get));
    std::optional<double> d = Median(PerKey(dialog, samples, get));
    rows.push_back({measure, "", Show(e, decimals), Show(d, decimals), "", "", goal,
                    goal.empty() ? "reported" : Verdict(e, met)});
  };

  perRun(
      "Time to the first full screen (ms)", 2,
      [](const RunResult& r) { return r.firstScreenMilliseconds; }, "within 1.2x the floor",
      [](double v, std::optional<double> f) { return f && v <= 1.2 * *f; });
  perRun(
      "CPU time to the first full screen (ms)", 2,
      [](const RunResult& r) { return r.firstScreenCpuMilliseconds; }, "", nullptr);
  perRun(
      "Bytes of the first screen", 0,
      [](const RunResult& r) { return static_cast<double>(r.firstScreenBytes); }, "under 2,400",
      [](double v, std::optional<double>) { return v < 2400; });
  perKey("Bytes per overwrite keystroke (dialog: typed letter)", &RunResult::typing, Bytes, 0,
         "at most 2", [](double v) { return v <= 2; });
  perKey("Bytes per cursor move (Right)", &RunResult::right, Bytes, 0, "at most 4",
         [](double v) { return v <= 4; });
  perKey("Bytes per change of field (Down)", &RunResult::down, Bytes, 0, "at most 10",
         [](double v) { return v <= 10; });
  perKey("Bytes per field redraw (Del)", &RunResult::del, Bytes, 0, "", nullptr);
  perKey("Bytes per paste (Ctrl-F5)", &RunResult::paste, Bytes, 0, "", nullptr);
  perKey("Key to screen change, typed letter (ms)", &RunResult::typing, Latency, 3, "", nullptr);
  perRun(
      "CPU time in " + std::to_string(settings.idleSeconds) + " s idle (ms)", 3,
      [](const RunResult& r) { return r.idleCpuMilliseconds; }, "zero",
      [](double v, std::optional<double>) { return v == 0; });
  perRun(
      "Wake-ups in " + std::to_string(settings.idleSeconds) + " s idle", 0,
      [](const RunResult& r) { return static_cast<double>(r.idleWakeups); }, "", nullptr);
  perRun(
      "Bytes written in " + std::to_string(settings.idleSeconds) + " s idle", 0,
      [](const RunResult& r) { return static_cast<double>(r.idleBytes); }, "", nullptr);
  perRun(
      "Peak resident memory (KiB)", 0,
      [](const RunResult& r) { return static_cast<double>(r.peakKib); }, "within 1.25x the floor",
      [](double v, std::optional<double> f) { return f && v <= 1.25 * *f; });

  std::vector<std::optional<double>> perMegabyte;
  for (const LargeFileResult& large : largeFiles) {
    auto toValues = [](const auto& list) { return Values(list.begin(), list.end()); };
    const std::string size = std::to_string(large.megabytes) + " MB line: ";
    std::optional<double> cat = Median(large.catMilliseconds);
    std::optional<double> time = Median(large.editorMilliseconds);
    std::optional<double> catPeak = Median(toValues(large.catPeakKib));
    std::optional<double> peak = Median(toValues(large.editorPeakKib));
    const bool largest = large.megabytes == settings.sizes.back();
    rows.push_back(
        {size + "time to the first screen (ms)", Show(cat, 1), Show(time, 1), "", Ratio(time, cat),
         "", largest ? "within 5x `cat`" : "",
         largest ? Verdict(time, [&](double v) { return cat && v <= 5 * *cat; }) : "reported"});
    const double bound =
        2.0 * static_cast<double>(large.megabytes * kMegabyte) / 1024 + 2 * kMebibyteKib;
    rows.push_back({size + "peak resident memory (KiB)", Show(catPeak, 0), Show(peak, 0), "",
                    Ratio(peak, catPeak), "",
                    "at most 2x the line + 2 MB (" + Whole(bound) + " KiB)",
                    Verdict(peak, [&](double v) { return v <= bound; })});
    perMegabyte.push_back(time ? std::optional<double>(*time / static_cast<double>(large.megabytes))
                               : std::nullopt);
  }
  if (perMegabyte.size() >= 2) {
    std::string shown;
    for (const std::optional<double>& v : perMegabyte) {
      shown += (shown.empty() ? "" : " / ") + Show(v, 2);
    }
    const std::optional<double> last = perMegabyte.back();
    const std::optional<double> before = perMegabyte[perMegabyte.size() - 2];
    rows.push_back({"Large files: ms per MB at each size", "", shown, "", "", "",
                    "linear: the largest costs at most 1.5x per MB what the one before does",
                    Verdict(last, [&](double v) { return before && v <= 1.5 * *before; })});
  }

  std::string out = "# Benchmarks\n\nGenerated by `scripts/bench`; do not edit by hand. " +
                    machine + "\n\n" + std::string(kMethod);
  out += "\nRounds: " + std::to_string(settings.runs) + " for each program; " +
         std::to_string(settings.largeRuns) + " for each large file.\n\n## Results\n\n";
  out += Table(rows);
  out +=
      "\n## What dezaridu sends\n\nA typical key of each kind (the sample nearest the median "
      "byte count; `\\e` is ESC):\n\n";
  if (editor) {
    struct {
      const char* what;
      std::vector<KeySample> RunResult::*samples;
    } kKinds[] = {
        {"overwrite keystroke", &RunResult::typing},
        {"Right", &RunResult::right},
        {"Down", &RunResult::down},
        {"Del", &RunResult::del},
        {"Ctrl-F5", &RunResult::paste},
    };
    for (const auto& kind : kKinds) {
      out += "- " + std::string(kind.what) + ": " + TypicalOutput(editor, kind.samples) + "\n";
    }
  }
  std::string failures;
  for (const ContenderResults& c : contenders) {
    for (std::size_t i = 0; i < c.runs.size(); ++i) {
      if (!c.runs[i].error.empty()) {
        failures += "- " + c.name + ", round " + std::to_string(i + 1) + ": " +
                    c.runs[i].error.substr(0, c.runs[i].error.find('\n')) + "\n";
      }
    }
  }
  for (const LargeFileResult& large : largeFiles) {
    if (!large.error.empty()) {
      failures += "- " + std::to_string(large.megabytes) +
                  " MB line: " + large.error.substr(0, large.error.find('\n')) + "\n";
    }
  }
  if (!failures.empty()) out += "\n## Runs that failed (left out of the medians)\n\n" + failures;
  return out;
}

}  // namespace dezaridu::bench
