#include "bench/contender.h"

#include <cstdio>
#include <stdexcept>

#include "bench/form_sample.h"
#include "bench/process_probe.h"

namespace dezaridu::bench {
namespace {

using e2e::Clock;
using e2e::VirtualTerminal;

// A start reads and shows the file; the largest files take a while.
constexpr std::chrono::milliseconds kFormTimeout{120000};
constexpr std::chrono::milliseconds kKeyTimeout{5000};

constexpr char kCopy[] = "\x1b[1;5S";    // Ctrl-F4
constexpr char kPaste[] = "\x1b[15;5~";  // Ctrl-F5
constexpr char kDelete[] = "\x1b[3~";

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Whether the program last switched the cursor keys to application mode (DECCKM): a
// terminal then sends SS3 instead of CSI for the arrows, and curses programs only know
// those.
bool ApplicationCursorKeys(const std::string& output) {
  std::size_t set = output.rfind("\x1b[?1h");
  std::size_t reset = output.rfind("\x1b[?1l");
  return set != std::string::npos && (reset == std::string::npos || set > reset);
}

}  // namespace

std::string Escaped(std::string_view bytes) {
  std::string out;
  char hex[8];
  for (unsigned char c : bytes) {
    if (c == 0x1b) {
      out += "\\e";
    } else if (c >= 32 && c < 127 && c != '\\' && c != '|' && c != '`') {
      out += static_cast<char>(c);
    } else {
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  return out;
}

ContenderRun::ContenderRun(const Contender& contender, RunResult& result,
                           const std::string& directory)
    : contender_(contender), result_(result) {
  e2e::SessionOptions options;
  options.argv = contender.argv;
  options.workingDirectory = directory;
  if (directory.empty()) {
    dir_.emplace();
    dir_->Write("MG.CFG", SampleConfigFile());
    dir_->Write("MG.TXT", SampleCommentsFile());
    options.workingDirectory = dir_->Path();
  }
  session_ = std::make_unique<e2e::PtySession>(options);
}

void ContenderRun::WaitForInput() {
  const pid_t pid = session_->Pid();
  if (!session_->WaitFor([pid](const VirtualTerminal&) { return WaitsForInput(pid); },
                         kKeyTimeout)) {
    throw std::runtime_error("never waited for a key\n" + session_->Dump());
  }
  session_->Pump();
}

void ContenderRun::WaitForForm() {
  if (!session_->WaitFor(contender_.formComplete, kFormTimeout)) {
    throw std::runtime_error("the form did not show\n" + session_->Dump());
  }
  WaitForInput();
  result_.firstScreenBytes = session_->Output().size();
  result_.firstScreenMilliseconds =
      Milliseconds(session_->OutputChunks().back().time - session_->StartTime());
  result_.firstScreenCpuMilliseconds = static_cast<double>(CpuNanoseconds(session_->Pid())) / 1e6;
}

void ContenderRun::BeginIdle() {
  session_->Pump();
  idleCpuStart_ = CpuNanoseconds(session_->Pid());
  idleSwitchesStart_ = VoluntarySwitches(session_->Pid());
  idleOutputStart_ = session_->Output().size();
}

void ContenderRun::EndIdle() {
  session_->Pump();
  result_.idleCpuMilliseconds =
      static_cast<double>(CpuNanoseconds(session_->Pid()) - idleCpuStart_) / 1e6;
  result_.idleWakeups = VoluntarySwitches(session_->Pid()) - idleSwitchesStart_;
  result_.idleBytes = session_->Output().size() - idleOutputStart_;
}

void ContenderRun::Finish() {
  session_->Pump();
  result_.peakKib = PeakResidentKib(session_->Pid());
}

KeySample ContenderRun::Press(std::string_view key, const ScreenTest& changed) {
  const std::size_t before = session_->Output().size();
  const Clock::time_point sent = Clock::now();
  session_->SendKeys(key);
  if (!session_->WaitFor(changed, kKeyTimeout)) {
    throw std::runtime_error("no screen change after the key " + Escaped(key) + "\n" +
                             session_->Dump());
  }
  const Clock::time_point shown = session_->OutputChunks().back().time;
  WaitForInput();
  return {session_->Output().substr(before), Milliseconds(shown - sent)};
}

std::string ContenderRun::Arrow(char letter) const {
  return std::string(ApplicationCursorKeys(session_->Output()) ? "\x1bO" : "\x1b[") + letter;
}

// The script, the same for every contender: each field in turn from the first to the
// last, back up to the first comment, 40 characters typed into each of five comments,
// the cursor left and right within the last of them, characters deleted there, and
// (where there is a clipboard) its text pasted into the five fields below it.
void ContenderRun::PlayKeys() {
  if (!contender_.playsKeys) return;
  const VirtualTerminal& screen = session_->Screen();
  auto cursorRowMoved = [&screen] {
    const int row = screen.Cursor().row;
    return [row](const VirtualTerminal& t) { return t.Cursor().row != row; };
  };
  auto cursorColumnIs = [&screen](int step) {
    const e2e::CursorInfo at = screen.Cursor();
    return [at, step](const VirtualTerminal& t) {
      return t.Cursor().row == at.row && t.Cursor().column == at.column + step;
    };
  };
  auto rowChanged = [&screen] {
    const int row = screen.Cursor().row;
    const std::string text = screen.RowText(row);
    return [row, text](const VirtualTerminal& t) { return t.RowText(row) != text; };
  };
  const std::string down = Arrow('B');
  const std::string up = Arrow('A');

  for (int i = 0; i < kFieldCount - 1; ++i) result_.down.push_back(Press(down, cursorRowMoved()));
  for (int i = 0; i < 9; ++i) Press(up, cursorRowMoved());

  char letter = 'a';
  for (int field = 0; field < 5; ++field) {
    for (int i = 0; i < 40; ++i) {
      const e2e::CursorInfo at = screen.Cursor();
      // Each letter differs from the one before it and from the cell it lands on, so
      // that every key and every later deletion shows on the screen.
      letter = static_cast<char>('a' + (letter - 'a' + 1) % 26);
      if (screen.CellAt(at.row, at.column).text == std::string(1, letter)) {
        letter = static_cast<char>('a' + (letter - 'a' + 1) % 26);
      }
      const std::string typed(1, letter);
      result_.typing.push_back(Press(typed, [at, typed](const VirtualTerminal& t) {
        return t.CellAt(at.row, at.column).text == typed;
      }));
    }
    if (field < 4) result_.down.push_back(Press(down, cursorRowMoved()));
  }

  for (int i = 0; i < 35; ++i) Press(Arrow('D'), cursorColumnIs(-1));
  for (int i = 0; i < 15; ++i) result_.right.push_back(Press(Arrow('C'), cursorColumnIs(1)));
  for (int i = 0; i < 15; ++i) result_.del.push_back(Press(kDelete, rowChanged()));

  if (!contender_.pastes) return;
  session_->SendKeys(kCopy);
  WaitForInput();
  for (int i = 0; i < 5; ++i) {
    result_.down.push_back(Press(down, cursorRowMoved()));
    result_.paste.push_back(Press(kPaste, rowChanged()));
  }
}

}  // namespace dezaridu::bench
