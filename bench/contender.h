// One program under test, driven through the same steps as the others in an 80x25
// pseudo-terminal: its first screen, an idle spell, and a script of keys whose cost is
// measured one key at a time.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/pty_session.h"
#include "e2e/virtual_terminal.h"
#include "scratch_dir.h"

namespace dezaridu::bench {

using ScreenTest = std::function<bool(const e2e::VirtualTerminal&)>;

struct Contender {
  std::string name;
  std::vector<std::string> argv;  // argv[0] is the program's path
  ScreenTest formComplete;        // the whole form is on the screen
  bool playsKeys = true;          // the floor only shows its frame
  bool pastes = false;            // knows Ctrl-F4 / Ctrl-F5
};

// What one key cost: the bytes the program wrote for it, and the time from sending it
// to the arrival of the output that changed the screen.
struct KeySample {
  std::string output;
  double milliseconds = 0;
};

// Everything measured in one run of one contender.
struct RunResult {
  std::string error;  // empty when every step went as planned
  double firstScreenMilliseconds = 0;
  double firstScreenCpuMilliseconds = 0;
  std::size_t firstScreenBytes = 0;
  std::vector<KeySample> typing, right, down, del, paste;
  double idleCpuMilliseconds = 0;
  std::int64_t idleWakeups = 0;
  std::size_t idleBytes = 0;
  std::int64_t peakKib = 0;
};

// The printable form of bytes a program wrote, for the report's evidence.
std::string Escaped(std::string_view bytes);

// The program started in `directory`, or, when it is empty, in a fresh directory holding
// the sample configuration file "MG.CFG" and comments file "MG.TXT".
class ContenderRun {
 public:
  ContenderRun(const Contender& contender, RunResult& result, const std::string& directory = "");

  // Waits for the complete form with the program waiting for a key.
  void WaitForForm();
  // Brackets an idle spell, during which the caller calls Pump now and then.
  void BeginIdle();
  void Pump() { session_->Pump(); }
  void EndIdle();
  // The script of keys (see contender.cc); nothing for a contender that plays none.
  void PlayKeys();
  // Reads the peak memory; the program is killed when the run is destroyed.
  void Finish();

 private:
  KeySample Press(std::string_view key, const ScreenTest& changed);
  void WaitForInput();
  std::string Arrow(char letter) const;

  const Contender& contender_;
  RunResult& result_;
  std::optional<ScratchDir> dir_;
  std::unique_ptr<e2e::PtySession> session_;
  std::int64_t idleCpuStart_ = 0;
  std::int64_t idleSwitchesStart_ = 0;
  std::size_t idleOutputStart_ = 0;
};

}  // namespace dezaridu::bench
