// Brings a terminal to what the screen buffer holds with the fewest bytes: it remembers what
// the terminal shows (cells, cursor, colours) and sends only the difference. Pure: it
// returns bytes and never touches a file descriptor or the environment.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "console/charset.h"
#include "console/screen_buffer.h"

namespace dezaridu {

// What the terminal understands; the caller learns it from the environment.
struct RenderOptions {
  Charset charset = Charset::Utf8;  // glyphs in UTF-8, as code page 437 bytes, or in ASCII
  // An ANSI-BBS or SCO terminal: only what they all understand (cursor moves, erase the
  // screen, cursor shown or hidden, the 16 colours with bold for the bright ones), no modes
  // of the xterm family.
  bool plainAnsi = false;
  bool linuxCursor = false;           // the Linux console: its own cursor shape, no OSC
  bool backgroundColourErase = true;  // erased cells take the current background colour
  int rows = kScreenRows;             // the terminal's size
  int columns = kScreenColumns;
};

class Renderer {
 public:
  explicit Renderer(const RenderOptions& options);

  // The bytes that make the terminal show `screen` (cells, then the cursor), followed by
  // `bells` BEL bytes. Afterwards the terminal is taken to show `screen`. A terminal
  // smaller than the screen shows a notice with the size needed and its own size instead,
  // the cursor hidden, until it is large enough again.
  std::string Render(const ScreenBuffer& screen, int bells);

  // The terminal has a new size (1 or more each); the next Render redraws it whole.
  void Resize(int rows, int columns);

  // Bytes went to the terminal behind the renderer's back: it no longer knows the cells or
  // the cursor, and the next Render redraws whole.
  void ForgetScreen();

  // The terminal cursor's column, when the renderer knows it.
  std::optional<int> CursorColumn() const;

  // The bytes that switch the terminal to `colours` (nothing when already set).
  std::string SetColours(ColourPair colours);

  // The bytes sent once at start: the cursor hidden, as the PC starts with it. (The
  // terminal's modes are TerminalModes'.)
  std::string SetUp();

  // The cursor put back where the renderer left it, when it knows where (nothing else).
  std::string PlaceCursorAgain() const;

  // The bytes that hand the terminal's screen back: cursor shown, in the terminal's default
  // shape and colour when the program ever changed them, attributes reset.
  std::string HandBack();
  // The bytes HandBack would send now, the renderer left as it is.
  std::string HandBackBytes() const;

  // A cursor movement built on the stack (renderer.cc).
  class Short;

 private:
  enum class CursorShape { TerminalDefault, Underline, Block };
  struct Pen {
    int foreground = 7;  // 0-31, 16-31 blink
    int background = 0;
    bool known = false;
  };
  struct Shown {
    Cell cell;
    bool known = false;  // false: the terminal may show anything there
  };

  Shown& Front(int row, int column) { return front_[row - 1][column - 1]; }
  bool TooSmall() const;
  std::string RenderNotice(int bells);
  int VisibleRows() const { return options_.rows < kScreenRows ? options_.rows : kScreenRows; }
  int VisibleColumns() const {
    return options_.columns < kScreenColumns ? options_.columns : kScreenColumns;
  }
  void Clear(const ScreenBuffer& screen, std::string& out);
  void MoveTo(const ScreenBuffer& screen, int row, int column, std::string& out);
  Short Horizontal(const ScreenBuffer& screen, int row, int from, int to) const;
  Short Gap(const ScreenBuffer& screen, int row, int from, int to) const;
  bool PenFits(const Cell& cell) const;
  void SetPenFor(const Cell& cell, std::string& out);
  void SetPen(int foreground, int background, std::string& out);
  template <typename Out>
  void AppendGlyph(std::uint8_t byte, Out& out) const;
  void Put(int row, int column, const Cell& cell, std::string& out);
  int BlankRun(const ScreenBuffer& screen, int row, int column) const;
  void PlaceCursor(const ScreenBuffer& screen, std::string& out);

  RenderOptions options_;
  std::array<std::array<Shown, kScreenColumns>, kScreenRows> front_;
  bool wholeNeeded_ = true;
  Pen pen_;
  bool cursorKnown_ = false;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  std::optional<bool> cursorVisible_;  // unknown until first set
  CursorShape cursorShape_ = CursorShape::TerminalDefault;
  bool shapeChanged_ = false;
  int cursorColour_ = -1;     // the PC colour the cursor was given; -1: the terminal's own
  bool noticeShown_ = false;  // the size notice is on the terminal, for its present size
};

}  // namespace dezaridu
