// What the multiplexer tests share: a key press in the forms each multiplexer hands to its
// window, a look at the window, and the driver each multiplexer implements.
#pragma once

#include <poll.h>

#include <chrono>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/process_runner.h"
#include "e2e/program_under_test.h"
#include "e2e/pty_session.h"
#include "e2e/virtual_terminal.h"
#include "scratch_dir.h"

namespace dezaridu::e2e {

// One key press in the form each multiplexer hands to its window: tmux's name for the key
// (tmux sends its own xterm form of it), and the bytes GNU screen's window gets.
struct Key {
  std::string tmuxName;
  std::string screenBytes;
  bool text = false;  // typed characters, sent as they are
};

inline Key Typed(const std::string& text) { return {text, text, true}; }

// screen's own forms: SS3 arrows, `CSI 1~` / `CSI 4~` for Home and End. It has no Ctrl
// forms of its own and passes on the outer terminal's, here xterm's.
const Key kUp{"Up", "\x1bOA"}, kDown{"Down", "\x1bOB"}, kRight{"Right", "\x1bOC"},
    kLeft{"Left", "\x1bOD"}, kHome{"Home", "\x1b[1~"}, kEnd{"End", "\x1b[4~"},
    kIns{"IC", "\x1b[2~"}, kDel{"DC", "\x1b[3~"}, kPgUp{"PPage", "\x1b[5~"},
    kPgDn{"NPage", "\x1b[6~"}, kBackspace{"BSpace", "\x7f"}, kCtrlHome{"C-Home", "\x1b[1;5H"},
    kCtrlEnd{"C-End", "\x1b[1;5F"}, kCtrlF3{"C-F3", "\x1b[1;5R"}, kCtrlF4{"C-F4", "\x1b[1;5S"},
    kCtrlF5{"C-F5", "\x1b[15;5~"}, kCtrlF10{"C-F10", "\x1b[21;5~"}, kEsc{"Escape", "\x1b"},
    kAltO{"M-o", "\x1bo"}, kAltR{"M-r", "\x1br"};

// What a multiplexer shows of its window at one moment.
struct Snapshot {
  std::vector<std::string> rows;  // 25 rows of UTF-8, trailing blanks removed
  int cursorRow = 0;
  int cursorColumn = 0;
  bool bell = false;  // a bell has rung in the window

  // `width` cells from `column` of an ASCII row, blanks kept.
  std::string Cells(int row, int column, int width) const {
    if (row < 1 || row > static_cast<int>(rows.size())) return {};
    std::string text = rows[row - 1];
    text.resize(80, ' ');
    return text.substr(column - 1, width);
  }

  std::string Describe() const {
    std::string out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      out += (i < 9 ? " " : "") + std::to_string(i + 1) + "|" + rows[i] + "\n";
    }
    return out + "cursor " + std::to_string(cursorRow) + "," + std::to_string(cursorColumn) +
           (bell ? ", bell rung" : "") + "\n";
  }
};

inline std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    line.erase(line.find_last_not_of(' ') + 1);
    lines.push_back(line);
  }
  return lines;
}

// A multiplexer running the editor in a window of 80x25 through a shell line that keeps the
// window open after the editor ends, so that its last screen can still be read.
class Multiplexer {
 public:
  virtual ~Multiplexer() = default;
  virtual void Press(const Key& key) = 0;
  virtual Snapshot Look() = 0;
  // The window as the multiplexer shows it, glyphs and colours.
  virtual const VirtualTerminal& Display() = 0;
  virtual std::string Name() const = 0;

  // The editor's exit status, once it has ended.
  std::optional<std::string> ExitStatus() const {
    std::optional<std::string> status = own_.Read("exit-status");
    if (!status || status->empty() || status->back() != '\n') return std::nullopt;
    return status->substr(0, status->size() - 1);
  }

  // Looks again and again until `holds` is true or the deadline passes; the last look.
  std::pair<bool, Snapshot> WaitFor(const std::function<bool(const Snapshot&)>& holds,
                                    std::chrono::milliseconds timeout = kDefaultTimeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
      Snapshot now = Look();
      if (holds(now)) return {true, now};
      if (Clock::now() >= deadline) return {false, now};
      Pause();
    }
  }

 protected:
  // Runs the editor on MG.CFG in `gameDir`; its status goes to a file of ours.
  std::string EditorCommand(const std::string& gameDir) const {
    return "cd " + ShellQuoted(gameDir) + " && " + ShellQuoted(binary_) + " MG.CFG; echo $? > " +
           ShellQuoted(own_.PathOf("exit-status")) + "; read x";
  }
  virtual void Pause() { poll(nullptr, 0, static_cast<int>(kLookInterval.count())); }

  ScratchDir own_;  // sockets, configuration, the status file
  std::string binary_ = EditorUnderTest(DEZARIDU_BINARY);
};

}  // namespace dezaridu::e2e
