// The one place that knows the Windows console: it shows the screen buffer in the console's
// cells, reads its key events, writes the fatal report and hands the console back.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/display.h"
#include "console/hand_back_place.h"
#include "console/key_reader.h"
#include "console/key_source.h"
#include "console/screen_buffer.h"
#include "platform/windows/hand_back.h"

namespace dezaridu::windows {

class ConsoleTerminal final : public KeySource, public Display, private KeyInput {
 public:
  // Keys from standard input: the console's key events, or the bytes of a redirected input
  // (a file or a pipe). The screen on standard output when it is the console, else on the
  // console itself (CONOUT$), else nowhere. The report on standard output.
  explicit ConsoleTerminal(ScreenBuffer& screen);
  // Hands the console back (Restore).
  ~ConsoleTerminal() override;
  ConsoleTerminal(const ConsoleTerminal&) = delete;
  ConsoleTerminal& operator=(const ConsoleTerminal&) = delete;

  // Writes the cells that changed since the last update, places and shapes the cursor and
  // sounds the bells.
  void Update();
  void Present() override { Update(); }
  // Update, then waits for one key (see KeySource). Redraws whole after the console's
  // buffer changed its size.
  std::string PollKey() override;

  // Whether standard input / standard output were the console at start.
  bool InputIsTerminal() const { return inputIsConsole_; }
  bool OutputIsTerminal() const { return outputIsConsole_; }

  // Writes `text` of the fatal report to standard output: on the console, below the screen
  // as it stands, in the screen's current colours; the screen is not updated any more
  // afterwards. Allocates nothing.
  void WriteReport(std::string_view text);
  // Discards the keys typed so far, then waits for one fresh key press (Shift, Ctrl, Alt
  // and the lock keys alone do not count). End of input ends the wait; a close, logoff or
  // shutdown throws TerminationRaised.
  void WaitAnyKey();

  // Shows the last screen, then hands the console back: its modes, code pages, cursor
  // shape and text colours as found; the last screen stays, with the cursor at `place`.
  // Runs once; later calls do nothing. Then a close, logoff or shutdown that came may end
  // the process.
  void Restore(HandBackPlace place = HandBackPlace::InPlace);

 private:
  using Frame = std::array<std::array<std::uint32_t, kScreenColumns>, kScreenRows>;

  // The next key; `anyKey`: any fresh key press counts (given as empty), and end of input
  // gives nullopt instead of throwing InputExhausted.
  std::optional<std::string> ReadKey(bool anyKey);
  // Reads what the console's input holds: keys onto pending_, `pressed` set by a key
  // press other than a modifier alone; a size change redraws. False when the input failed.
  bool ReadConsoleEvents(bool anyKey, bool& pressed);
  // The redirected input's read for the key reader: ReadFile blocks until bytes come.
  InputEvent Wait(int timeoutMilliseconds, std::string& bytes) override;
  // Makes the buffer and window hold 80x25 cells and places the form at the top of the
  // window; the next update redraws whole.
  // `keepOrigin`: the form stays where it is when it still fits.
  void FitForm(bool keepOrigin);
  void PutCursor(int row, int column);

  ScreenBuffer& screen_;
  void* input_ = nullptr;
  void* output_ = nullptr;
  void* screenHandle_ = nullptr;
  bool ownsScreenHandle_ = false;
  bool inputIsConsole_ = false;
  bool outputIsConsole_ = false;
  bool screenIsConsole_ = false;
  // What the hand-back needs, armed for a crash from the start until the console is
  // handed back.
  ConsoleHandBack handBack_;
  std::optional<KeyReader> reader_;
  // The console's keys read but not yet taken, each one byte or NUL and a scan code; room
  // is taken up front, so that waiting for a key needs no memory.
  std::string pending_;
  // What the console shows, as the character << 16 | attribute of each cell; valid_ false:
  // unknown, the next update writes every cell.
  Frame shown_{};
  bool valid_ = false;
  std::optional<CursorState> shownCursor_;
  bool restored_ = false;
};

}  // namespace dezaridu::windows
