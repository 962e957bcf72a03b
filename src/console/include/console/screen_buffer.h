// The 80x25 text screen as the program's own video memory: cells of a byte and its
// colours, a cursor, the current colours. Every screen operation acts on this buffer;
// the terminal only ever shows it (see terminal.h).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace dezaridu {

constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;

// One cell: a code page 437 byte, foreground 0-31 (16-31 blink), background 0-7.
struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t foreground = 7;
  std::uint8_t background = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};

struct ColourPair {
  int foreground;
  int background;
};

struct CursorState {
  int row = 1;           // 1-25
  int column = 1;        // 1-80
  bool visible = false;  // hidden at program start
  int startLine = 6;     // scan lines 0-31
  int stopLine = 7;
  friend bool operator==(const CursorState&, const CursorState&) = default;
};

class ScreenBuffer {
 public:
  ScreenBuffer();

  // Blanks all 25 rows in the current colours; cursor to row 1, column 1.
  void ClearScreen();
  // Colours for what is written or cleared afterwards. Foreground 0-31, background 0-15
  // (8-15 are kept as 0-7); out of range: "Illegal function call".
  void SetColours(int foreground, int background);
  // Each argument optional, an omitted one kept. A stop line without a start line, or any
  // value out of range: "Illegal function call".
  void LocateCursor(std::optional<int> row, std::optional<int> column,
                    std::optional<int> visible = std::nullopt,
                    std::optional<int> startLine = std::nullopt,
                    std::optional<int> stopLine = std::nullopt);
  // Writes at the cursor in the current colours; the cursor ends after the last character.
  // A text that does not fit in the rest of the row starts at column 1 of the next row,
  // unless the cursor is in column 1; after column 80 writing goes on at column 1 of the
  // next row; a new row needed below row 24 scrolls rows 1-24 up (row 25 never scrolls).
  void PrintText(std::string_view text);
  // PrintText, then the cursor to column 1 of the next row.
  void PrintLine(std::string_view text);
  // Asks for one bell; the terminal sounds it at its next update.
  void Beep();

  // 1-based; a cell outside the screen is an "Illegal function call".
  const Cell& At(int row, int column) const {
    if (row < 1 || row > kScreenRows || column < 1 || column > kScreenColumns) OutsideScreen();
    return cells_[row - 1][column - 1];
  }
  const CursorState& Cursor() const { return cursor_; }
  ColourPair Colours() const { return colours_; }
  // The bells asked for since the last call; the count goes back to zero.
  int TakeBells();
  // Row `row` as text (bytes as they are), for tests and tools.
  std::string RowText(int row) const;

 private:
  void NewLine();

  [[noreturn]] static void OutsideScreen();

  std::array<std::array<Cell, kScreenColumns>, kScreenRows> cells_;
  CursorState cursor_;
  // After a character in column 80 the cursor stays there and the next character goes to
  // column 1 of the next row, as on the PC.
  bool pendingWrap_ = false;
  ColourPair colours_{7, 0};
  int bells_ = 0;
};

}  // namespace dezaridu
