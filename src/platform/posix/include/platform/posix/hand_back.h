// The terminal handed back without allocating and without blocking. What to send and the
// modes to put back are prepared in fixed storage while the run goes on, so that the same
// steps serve the normal end, a run out of memory and a signal handler.
#pragma once

#include <signal.h>
#include <termios.h>

#include <cstddef>
#include <string_view>

#include "console/hand_back_place.h"

namespace dezaridu {

// How long a terminal that takes no output may hold back the end of the run.
constexpr int kStalledTerminalMilliseconds = 200;

enum class WriteResult { Written, Failed, GivenUp };

// Writes `bytes` to the terminal on `fd`. `ownDescription`: `fd` is a non-blocking
// descriptor of our own; otherwise the file description is made non-blocking for the write
// and put back, since the shell shares it. Waits for room while `patient` says so (called
// between waits, may be null: no patience), then at most kStalledTerminalMilliseconds.
// Async-signal-safe when `patient` is.
WriteResult WriteToTerminal(int fd, bool ownDescription, std::string_view bytes, bool (*patient)());

class HandBackPlan {
 public:
  static constexpr std::size_t kCapacity = 512;

  // The modes to put back on `fd` (TCSANOW: waiting for output to drain could block).
  void SetModes(int fd, const termios& modes);
  // Where the bytes go, as for WriteToTerminal; -1: nowhere.
  void SetScreen(int fd, bool ownDescription);
  // The bytes that hand the screen back. False, and the previous bytes kept, when they do
  // not fit. A signal arriving meanwhile finds either the old or the new bytes whole.
  bool SetBytes(std::string_view bytes);
  // Whether the prompt needs a line end to start in column 1 (for HandBackPlace::InPlace).
  void SetLineEndNeeded(bool needed) { lineEndNeeded_ = needed; }
  // What takes the cursor below the form (for HandBackPlace::BelowForm), set once at start.
  bool SetBelowForm(std::string_view bytes);

  // Writes the bytes for `place`, giving up on a terminal that does not take them, then
  // puts the modes back. Async-signal-safe. Once it has run to the end, later calls do
  // nothing; a call interrupting one under way runs the steps again.
  void Run(HandBackPlace place);
  bool Done() const { return state_ == kDone; }

 private:
  struct Bytes {
    char text[kCapacity];
    std::size_t size = 0;
  };
  static constexpr sig_atomic_t kArmed = 0;
  static constexpr sig_atomic_t kRunning = 1;
  static constexpr sig_atomic_t kDone = 2;

  Bytes slots_[2];
  volatile sig_atomic_t active_ = 0;
  volatile sig_atomic_t state_ = kArmed;
  volatile sig_atomic_t lineEndNeeded_ = 0;
  char belowForm_[32];
  std::size_t belowFormSize_ = 0;
  int modesFd_ = -1;
  termios modes_{};
  int screenFd_ = -1;
  bool ownDescription_ = false;
};

// The plan that a signal ending the process runs; one at a time. Disarm only the armed one.
void ArmHandBack(HandBackPlan* plan);
void DisarmHandBack(const HandBackPlan* plan);
// Runs the armed plan, if any. Async-signal-safe.
void RunArmedHandBack(HandBackPlace place);

}  // namespace dezaridu
