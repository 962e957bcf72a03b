// Memory running out anywhere in a whole session: the editor with the allocation-failure
// seam (alloc_fail.cc) is run once for every allocation of the session, failing just that
// one, and once more failing that one and all after it. Every run must end by itself with
// status 0, or with status 1 and the report; the terminal handed back; each file holding
// its old or its new bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <set>
#include <string>

#include "e2e/alloc_sweep.h"
#include "e2e/form_screen.h"
#include "e2e/program_under_test.h"
#include "e2e/pty_session.h"
#include "e2e/virtual_terminal.h"
#include "scratch_dir.h"

namespace dezaridu::e2e {
namespace {

// Typing in field 1 and in the first winning comment (seven fields down), then Ctrl-F10:
// save both files and end.
const std::string kKeys = "XY" + Repeat(keys::kDown, 7) + "Z" + keys::kCtrlF10;

const std::regex kReport(
    "^(Out of memory|Out of string space) in module DEZARIDU at address "
    "([0-9A-F]{4}:[0-9A-F]{4})");
const std::string kHitAnyKey = "Hit any key to return to system";

// The report overwrites the form from the cursor's row on: what it did not cover stays.
bool PromptShown(const VirtualTerminal& t) {
  for (int row = 1; row <= t.Rows(); ++row) {
    if (t.RowText(row).starts_with(kHitAnyKey)) return true;
  }
  return false;
}

bool ReportShown(const VirtualTerminal& t) {
  for (int row = 1; row <= t.Rows(); ++row) {
    if (std::regex_search(t.RowText(row), kReport)) return true;
  }
  // Memory ran out before anything was on the screen: the start-up form.
  return t.FindRow("Out of memory") != 0;
}

// Modes as found, cursor shown in column 1, no colour left in force.
std::string HandBackFault(const PtySession& session) {
  if (DescribeModes(session.ModesAtStart()) != DescribeModes(*session.ModesAtExit())) {
    return "modes left changed";
  }
  const VirtualTerminal& t = session.Screen();
  if (!t.Cursor().visible) return "cursor left hidden";
  if (t.Cursor().column != 1) return "cursor left in column " + std::to_string(t.Cursor().column);
  const PenInfo pen = t.Pen();
  if (pen.foreground != kDefaultColour || pen.background != kDefaultColour || pen.blink) {
    return "colours left in force";
  }
  return "";
}

struct Outcome {
  ExitStatus status;
  std::string config;
  std::string comments;
  std::string count;  // allocations made, when asked for
  std::string place;  // the report's failing place, when there was one
};

// The failing place the report on the screen names; empty when there is none.
std::string ReportedPlace(const VirtualTerminal& t) {
  std::smatch match;
  for (int row = 1; row <= t.Rows(); ++row) {
    const std::string text = t.RowText(row);
    if (std::regex_search(text, match, kReport)) return match[2];
  }
  return "";
}

// One session with `environment` for the seam, answering the report's key wait.
Outcome RunSession(const std::vector<std::string>& environment, bool checked) {
  ScratchDir dir;
  dir.Write("MG.CFG", kSweepOldConfig);
  dir.Write("MG.TXT", kSweepOldComments);
  SessionOptions options;
  options.argv = {AllocFailEditorUnderTest(DEZARIDU_ALLOCFAIL_BINARY), "mg.cfg"};
  options.workingDirectory = dir.Path();
  options.extraEnvironment = environment;
  options.extraEnvironment.push_back("DEZARIDU_ALLOC_COUNT_FILE=" + dir.PathOf("count"));
  PtySession session(options);
  Outcome run;
  session.WaitFor([](const VirtualTerminal& t) { return EditingBegun(t) || PromptShown(t); });
  if (EditingBegun(session.Screen())) session.SendKeys(kKeys);
  session.WaitFor(PromptShown);
  // Keys typed before the wait are thrown away: type only once it waits.
  if (PromptShown(session.Screen()) && session.WaitUntilBlocked()) session.SendKeys("x");
  const auto status = session.WaitForExit();
  if (!status) {
    ADD_FAILURE() << "did not end\n" << session.Dump();
    return run;
  }
  run.status = *status;
  run.config = dir.Read("MG.CFG").value_or("(missing)");
  run.comments = dir.Read("MG.TXT").value_or("(missing)");
  run.count = dir.Read("count").value_or("");
  run.place = ReportedPlace(session.Screen());
  if (!checked) return run;
  const std::string fault = HandBackFault(session);
  EXPECT_EQ(fault, "") << session.Dump();
  if (status->Describe() == "exit 1") {
    EXPECT_TRUE(ReportShown(session.Screen())) << "no report\n" << session.Dump();
  } else {
    EXPECT_EQ(status->Describe(), "exit 0") << session.Dump();
  }
  return run;
}

class AllocationFailure : public testing::Test {
 protected:
  void SetUp() override {
    const Outcome clean = RunSession({}, true);
    ASSERT_EQ(clean.status.Describe(), "exit 0");
    newConfig_ = clean.config;
    newComments_ = clean.comments;
    ASSERT_NE(newConfig_, kSweepOldConfig);
    ASSERT_NE(newComments_, kSweepOldComments);
    total_ = std::stoull(clean.count);
    ASSERT_GT(total_, 0u);
  }

  // Every allocation up to kEvery, then a stride that keeps the sweep near kRuns runs.
  std::vector<unsigned long long> Points() const {
    constexpr unsigned long long kEvery = 1500;
    constexpr unsigned long long kRuns = 2000;
    std::vector<unsigned long long> points;
    const unsigned long long stride =
        total_ <= kRuns ? 1 : std::max(1ull, (total_ - kEvery) / (kRuns - kEvery));
    for (unsigned long long n = 1; n <= total_ + 1; n += n < kEvery ? 1 : stride) {
      points.push_back(n);
    }
    return points;
  }

  // The failing places the reports named, in code order.
  std::set<std::string> Sweep(const std::string& variable) {
    std::set<std::string> places;
    const std::vector<unsigned long long> points = Points();
    int failures = 0;
    int ended1 = 0;
    for (unsigned long long n : points) {
      SCOPED_TRACE(variable + "=" + std::to_string(n));
      const Outcome run = RunSession({variable + "=" + std::to_string(n)}, true);
      if (run.status.Describe() == "exit 1") ++ended1;
      if (!run.place.empty()) places.insert(run.place);
      ExpectSweptFiles(run.status.exited && run.status.code == 0, {run.config, run.comments},
                       {newConfig_, newComments_});
      if (HasFailure() && ++failures >= 5) break;  // enough to read; the rest would repeat
    }
    std::printf("%s: %llu allocations in a session, %zu runs, %d ended with the report\n",
                variable.c_str(), total_, points.size(), ended1);
    return places;
  }

  unsigned long long total_ = 0;
  std::string newConfig_;
  std::string newComments_;
};

TEST_F(AllocationFailure, AnySingleAllocationFailing) {
  ExpectSweptPlaces(Sweep("DEZARIDU_ALLOC_FAIL_AT"));
}

TEST_F(AllocationFailure, EveryAllocationFailingFromSomePointOn) {
  Sweep("DEZARIDU_ALLOC_FAIL_FROM");
}

}  // namespace
}  // namespace dezaridu::e2e
