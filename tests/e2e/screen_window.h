// The GNU screen driver: attached in a pty of the harness, keys by stuff, the window read
// back by hardcopy.
#pragma once

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/multiplexer.h"

namespace dezaridu::e2e {

// GNU screen needs a terminal to take its size from, so it runs attached in the harness's
// pty of 80x25; the outer emulator shows its display with colours and bells.
class ScreenWindow : public Multiplexer {
 public:
  explicit ScreenWindow(const std::string& gameDir)
      : screen_(FindProgram("screen")),
        name_("dezaridu-" + std::to_string(getpid()) + "-" + std::to_string(++sessions_)),
        sockets_(own_.PathOf("sockets")) {
    if (screen_.empty()) throw std::runtime_error("GNU screen is not installed");
    // screen insists on a socket directory of mode 700 owned by the user.
    if (mkdir(sockets_.c_str(), 0700) != 0) throw std::runtime_error("mkdir " + sockets_);
    environment_ = CleanEnvironment(own_.Path(), {"SCREENDIR=" + sockets_});
    // No status line (the window keeps all 25 rows) and bells passed on as bells.
    // No login record (which root's CI container may not have) either.
    own_.Write("screenrc",
               "startup_message off\nhardstatus off\nvbell off\ndefutf8 on\ndeflogin off\n");
    SessionOptions options;
    options.argv = {screen_,
                    "-S",
                    name_,
                    "-c",
                    own_.PathOf("screenrc"),
                    "/bin/sh",
                    "-c",
                    EditorCommand(gameDir)};
    options.workingDirectory = own_.Path();
    // The machine's own screenrc is left out where screen allows it.
    options.extraEnvironment = {"HOME=" + own_.Path().string(), "SCREENDIR=" + sockets_,
                                "SYSSCREENRC=/dev/null"};
    session_ = std::make_unique<PtySession>(options);
  }
  ~ScreenWindow() override {
    Screen({"-X", "quit"});
    session_.reset();
    // A server that missed the quit would live on, detached, with the editor: its socket
    // is named after its process.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(sockets_, ignored)) {
      const pid_t server = std::atoi(entry.path().filename().c_str());
      if (server > 0) kill(server, SIGHUP);
    }
  }

  void Press(const Key& key) override {
    CommandResult sent = Screen({"-p", "0", "-X", "stuff", key.screenBytes});
    if (!sent.finished || sent.exitCode != 0) ADD_FAILURE() << "stuff: " << sent.output;
  }

  Snapshot Look() override {
    session_->Pump();
    Snapshot snapshot;
    // The hardcopy is written by screen's server after the client has gone: a file that
    // is missing or cut short only fails this look.
    const std::string copy = own_.PathOf("hardcopy");
    unlink(copy.c_str());
    CommandResult taken = Screen({"-p", "0", "-X", "hardcopy", copy});
    std::optional<std::string> text = own_.Read("hardcopy");
    if (!taken.finished || taken.exitCode != 0 || !text) return snapshot;
    snapshot.rows = SplitLines(*text);
    CursorInfo cursor = session_->Screen().Cursor();
    snapshot.cursorRow = cursor.row;
    snapshot.cursorColumn = cursor.column;
    snapshot.bell = session_->Screen().Bells() > 0;
    return snapshot;
  }

  const VirtualTerminal& Display() override {
    session_->Pump();
    return session_->Screen();
  }

  std::string Name() const override { return "GNU screen"; }

  // Types on the outer terminal's keyboard, for screen to pass on to its window.
  void TypeOnTerminal(std::string_view bytes) { session_->SendKeys(bytes); }

 protected:
  // Waits on screen's display output rather than blind.
  void Pause() override {
    session_->WaitFor([](const VirtualTerminal&) { return false; }, kLookInterval);
  }

 private:
  CommandResult Screen(std::vector<std::string> args) const {
    args.insert(args.begin(), {screen_, "-S", name_});
    return RunCommand(args, environment_);
  }

  static inline std::atomic<int> sessions_{0};
  std::string screen_;
  std::string name_;
  std::string sockets_;
  std::vector<std::string> environment_;
  std::unique_ptr<PtySession> session_;
};

}  // namespace dezaridu::e2e
