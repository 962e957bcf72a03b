// The one place that knows file descriptors and terminal modes: it shows the screen buffer
// on the terminal, reads keys, writes the fatal report and hands the terminal back.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/display.h"
#include "console/key_reader.h"
#include "console/key_source.h"
#include "console/renderer.h"
#include "console/screen_buffer.h"
#include "console/terminal_keys.h"
#include "console/terminal_modes.h"
#include "platform/posix/hand_back.h"

namespace dezaridu {

// Where keys come from, where the screen and the report go, and what the terminal
// understands (its size is asked of the screen's terminal itself).
struct TerminalSetup {
  int inputFd = 0;            // keys
  int screenFd = -1;          // the screen; -1: nowhere
  bool ownsScreenFd = false;  // closed when the terminal is handed back
  int reportFd = 1;           // the fatal report
  RenderOptions render;
  KeyProfile keys;  // what the terminal's sequences and typed characters mean
  // Where set, gives `keys` when the first key is read, so that reading the terminal
  // database never holds up the first screen.
  std::function<KeyProfile()> keysWhenRead;
  bool dumb = false;  // the screen's terminal cannot move its cursor (TERM=dumb)
};

// The start-up report of a run on a terminal that cannot show the form.
constexpr std::string_view kDumbTerminalText = "This terminal (TERM=dumb) cannot show the form";

// Keys from standard input; the screen on standard output when it is a terminal, else on
// /dev/tty when it can be opened, else nowhere; the report on standard output; glyphs,
// cursor form and background colour erase as TERM, STY, TMUX and the locale say; the keys
// as TERM's terminfo entry and the terminal's erase character say; the character set as
// DEZARIDU_CHARSET, TERM and the locale say; `dumb` when the screen goes to a terminal
// whose TERM is "dumb".
TerminalSetup StandardTerminalSetup();

class Terminal final : public KeySource, public Display, private KeyInput {
 public:
  // Takes the standard setup: raw keys from a terminal, cursor hidden.
  explicit Terminal(ScreenBuffer& screen);
  // Takes `setup`; with a terminal on `setup.inputFd` its modes are set raw until Restore.
  Terminal(ScreenBuffer& screen, const TerminalSetup& setup);
  // Hands the terminal back (Restore).
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Sends what changed on the screen since the last update, and the bells, in one write.
  // A write to a terminal that has gone away is dropped, never fatal; one that the terminal
  // does not take is given up once SIGTERM or SIGHUP has arrived.
  void Update();
  // Update, for the program's own moments that must be seen (a message before a slow save).
  void Present() override { Update(); }
  // Update, then waits for one key (see KeySource). Redraws whole after a resize.
  std::string PollKey() override;

  // Whether standard input / standard output were terminals at start.
  bool InputIsTerminal() const { return inputIsTerminal_; }
  bool OutputIsTerminal() const { return outputIsTerminal_; }

  // Writes `text` of the fatal report to standard output, on the terminal below the screen
  // as it stands; the screen is not updated any more afterwards. Allocates nothing.
  void WriteReport(std::string_view text);
  // Discards the keys typed so far, then waits for one fresh key (an escape sequence counts
  // as one), not echoed. End of input ends the wait; SIGTERM or SIGHUP throw
  // TerminationRaised.
  void WaitAnyKey();

  // Shows the last screen (when memory allows), then hands the terminal back as it was
  // found: cursor shown in its default shape, attributes reset, the cursor at `place` (in
  // place: a line end unless the cursor is in column 1), terminal modes restored. The
  // hand-back itself allocates nothing and does not wait for a terminal that stopped
  // reading. Runs once; later calls do nothing. A signal that ends the process runs the
  // same hand-back, below the form.
  void Restore(HandBackPlace place = HandBackPlace::InPlace);

 private:
  // The next key; `anyKey`: a key that does nothing counts too, and end of input gives
  // nullopt instead of throwing InputExhausted.
  std::optional<std::string> ReadKey(bool anyKey);
  // The key reader, given the terminal's own keys on first use; `reportWait`: for the fatal
  // report's wait for a key.
  KeyReader& Reader(bool reportWait);
  // The input's wait for the key reader: poll() on the keys and the signal pipe. Throws
  // TerminationRaised; follows a resize on the way.
  InputEvent Wait(int timeoutMilliseconds, std::string& bytes) override;
  void FollowResize();
  void OpenScreenWriter();
  void WriteScreen(std::string_view bytes);
  // Acts on a terminal's answer to the program's question.
  void TakeAnswer(TerminalAnswer answer);
  // Brings the prepared hand-back up to date with what the terminal now shows.
  void PrepareHandBack();

  ScreenBuffer& screen_;
  TerminalSetup setup_;
  Renderer renderer_;
  TerminalModes modes_;
  bool inputIsTerminal_ = false;
  bool outputIsTerminal_ = false;
  std::optional<KeyReader> reader_;
  // The kitty keyboard protocol: asked once the first frame is up, pushed on a yes.
  enum class KeyboardProtocol { NotAsked, Asked, Pushed, Lacking };
  KeyboardProtocol keyboardProtocol_ = KeyboardProtocol::NotAsked;
  HandBackPlan plan_;
  int writeFd_ = -1;             // the screen's descriptor the writes go through
  bool ownWriteFd_ = false;      // a non-blocking one of our own, closed at the end
  bool screenGone_ = false;      // a write failed: the terminal is no longer there
  bool reportOnScreen_ = false;  // the report was written below the screen
  std::optional<int> reportColumn_;
  bool restored_ = false;
};

}  // namespace dezaridu
