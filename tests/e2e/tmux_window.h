// The tmux driver: a detached session on a private socket, keys by send-keys, the window
// read back by capture-pane.
#pragma once

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "e2e/multiplexer.h"

namespace dezaridu::e2e {

class TmuxWindow : public Multiplexer {
 public:
  explicit TmuxWindow(const std::string& gameDir)
      : tmux_(FindProgram("tmux")), socket_(own_.PathOf("tmux.sock")) {
    if (tmux_.empty()) throw std::runtime_error("tmux is not installed");
    // A private socket and no configuration: nothing of a user's tmux server is touched.
    CommandResult started = Tmux({"-f", "/dev/null", "new-session", "-d", "-s", "dz", "-x", "80",
                                  "-y", "25", EditorCommand(gameDir)});
    if (!started.finished || started.exitCode != 0) {
      throw std::runtime_error("tmux new-session failed: " + started.output);
    }
  }
  ~TmuxWindow() override { Tmux({"kill-server"}); }

  void Press(const Key& key) override {
    std::vector<std::string> args = {"send-keys", "-t", "dz"};
    if (key.text) args.push_back("-l");
    args.push_back("--");  // typed text may start with a minus sign
    args.push_back(key.tmuxName);
    CommandResult sent = Tmux(args);
    if (!sent.finished || sent.exitCode != 0) ADD_FAILURE() << "send-keys: " << sent.output;
  }

  Snapshot Look() override {
    CommandResult shown =
        Tmux({"display-message", "-p", "-t", "dz", "#{cursor_y} #{cursor_x} #{window_bell_flag}",
              ";", "capture-pane", "-p", "-t", "dz"});
    Snapshot snapshot;
    std::vector<std::string> lines = SplitLines(shown.output);
    if (!shown.finished || shown.exitCode != 0 || lines.empty()) return snapshot;
    std::istringstream cursor(lines[0]);
    int bell = 0;
    cursor >> snapshot.cursorRow >> snapshot.cursorColumn >> bell;
    ++snapshot.cursorRow;  // tmux counts from 0
    ++snapshot.cursorColumn;
    snapshot.bell = bell != 0;
    snapshot.rows.assign(lines.begin() + 1, lines.end());
    return snapshot;
  }

  // capture-pane -e gives the cells' colours as SGR sequences, row after row.
  const VirtualTerminal& Display() override {
    CommandResult shown = Tmux({"capture-pane", "-p", "-e", "-t", "dz"});
    colours_ = std::make_unique<VirtualTerminal>(25, 80);
    std::vector<std::string> lines;
    std::istringstream in(shown.output);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      colours_->Feed(lines[i]);
      if (i + 1 < lines.size()) colours_->Feed("\r\n");
    }
    return *colours_;
  }

  std::string Name() const override { return "tmux"; }

  CommandResult Tmux(std::vector<std::string> args) const {
    args.insert(args.begin(), {tmux_, "-S", socket_});
    return RunCommand(args, CleanEnvironment(own_.Path()));
  }

 private:
  std::string tmux_;
  std::string socket_;
  std::unique_ptr<VirtualTerminal> colours_;
};

}  // namespace dezaridu::e2e
