// A real terminal emulator (libvterm) fed with what the program wrote, read back as rows
// of text, cells with colours and attributes, the cursor and the bells.
#pragma once

#include <string>
#include <string_view>

struct VTerm;

namespace dezaridu::e2e {

// A cell's colour as a PC palette number 0-15 (PC 1 is blue, ANSI's 4), or one of these.
constexpr int kDefaultColour = -1;  // the terminal's own default (no colour set)
constexpr int kOtherColour = -2;    // an RGB or 256-colour value: never one of the 16

// PC palette number of an ANSI palette index 0-15 (the two orders differ in red/blue).
int PcColourOfAnsi(int ansiIndex);

struct ScreenCell {
  std::string text;       // UTF-8 of the cell's characters; " " for an erased cell
  char32_t glyph = U' ';  // the first character
  int foreground = kDefaultColour;
  int background = kDefaultColour;
  bool blink = false;
  bool bold = false;
  bool reverse = false;
};

// DECSCUSR as libvterm reports it; 0 and 1 both give a blinking block.
enum class CursorShape { Block = 1, Underline = 2, Bar = 3 };

struct CursorInfo {
  int row = 1;  // 1-based
  int column = 1;
  bool visible = true;
  CursorShape shape = CursorShape::Block;
  bool blink = true;
};

// The colours and blink that text written next would get.
struct PenInfo {
  int foreground = kDefaultColour;
  int background = kDefaultColour;
  bool blink = false;
  bool bold = false;
};

// What the terminal takes a byte for.
enum class TerminalEncoding {
  Utf8,
  // A terminal that draws code page 437 itself, as the BBS clients do: every byte from 128
  // up, and every control but NUL, BEL, BS, HT, LF, CR and ESC, is a glyph; bold makes a
  // colour bright.
  Cp437,
};

class VirtualTerminal {
 public:
  // A terminal of `rows` x `columns`, cleared, cursor visible at 1,1.
  VirtualTerminal(int rows, int columns, TerminalEncoding encoding = TerminalEncoding::Utf8);
  ~VirtualTerminal();
  VirtualTerminal(const VirtualTerminal&) = delete;
  VirtualTerminal& operator=(const VirtualTerminal&) = delete;

  // Interprets bytes as the terminal would; queries are left unanswered.
  void Feed(std::string_view bytes);
  void Resize(int rows, int columns);

  int Rows() const { return rows_; }
  int Columns() const { return columns_; }
  // 1-based; out of range gives a blank default cell.
  ScreenCell CellAt(int row, int column) const;
  // The row as UTF-8 with trailing blanks removed.
  std::string RowText(int row) const;
  // `length` cells from `column` as UTF-8, blanks kept.
  std::string Text(int row, int column, int length) const;
  // The row read back as code page 437 bytes, trailing blanks removed; '?' for a glyph
  // that no byte shows.
  std::string RowBytes(int row) const;
  // The 1-based row whose text (trailing blanks removed) equals `text`, or 0.
  int FindRow(std::string_view text) const;

  CursorInfo Cursor() const;
  PenInfo Pen() const;
  int Bells() const { return bells_; }
  // Control bytes outside escape sequences that move the cursor or switch the terminal's
  // state, other than the BEL, BS and CR a renderer uses (code page 437 terminals only).
  int StrayControls() const { return strayControls_; }
  // Lines scrolled off the top of the normal screen so far.
  int ScrolledOffLines() const { return scrolledOff_; }
  bool AlternateScreen() const { return alternateScreen_; }

  // Every row, numbered, and the cursor: for failure messages.
  std::string Dump() const;

 private:
  struct Callbacks;

  // Code page 437 bytes as libvterm (a UTF-8 terminal) would draw them.
  std::string TranslateCp437(std::string_view bytes);

  ::VTerm* vt_ = nullptr;
  TerminalEncoding encoding_;
  enum class Parse { Ground, Escape, Sequence, String, StringEscape } parse_ = Parse::Ground;
  int strayControls_ = 0;
  int rows_;
  int columns_;
  int bells_ = 0;
  int scrolledOff_ = 0;
  bool alternateScreen_ = false;
  bool cursorVisible_ = true;
  bool cursorBlink_ = true;
  CursorShape cursorShape_ = CursorShape::Block;
};

}  // namespace dezaridu::e2e
