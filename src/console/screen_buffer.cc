// The screen operations on the in-memory 80x25 cell grid.
#include "console/screen_buffer.h"

#include <algorithm>

#include "console/failing_places.h"

namespace dezaridu {

ScreenBuffer::ScreenBuffer() { ClearScreen(); }

// Blanks every cell in the current colours and puts the cursor at 1,1; clearing the pending wrap
// keeps the next print from first moving to row 2.
void ScreenBuffer::ClearScreen() {
  const Cell blank{' ', static_cast<std::uint8_t>(colours_.foreground),
                   static_cast<std::uint8_t>(colours_.background)};
  for (auto& row : cells_) row.fill(blank);
  cursor_.row = 1;
  cursor_.column = 1;
  pendingWrap_ = false;
}

void ScreenBuffer::SetColours(int foreground, int background) {
  // Foregrounds 16-31 are allowed; the renderer draws them blinking. A background of 8-15 passes
  // this check and is then masked, so 12 is stored as 4.
  if (foreground < 0 || foreground > 31 || background < 0 || background > 15) {
    FatalError(kIllegalFunctionCall, kPlaceSetColours);
  }
  // A text screen has eight backgrounds; 8-15 show as 0-7.
  colours_ = {foreground, background & 7};
}

void ScreenBuffer::LocateCursor(std::optional<int> row, std::optional<int> column,
                                std::optional<int> visible, std::optional<int> startLine,
                                std::optional<int> stopLine) {
  const auto outside = [](std::optional<int> v, int low, int high) {
    return v && (*v < low || *v > high);
  };
  // Every given argument is checked before any is applied; a stop line needs a start line given in
  // the same call.
  if (outside(row, 1, kScreenRows) || outside(column, 1, kScreenColumns) ||
      outside(visible, 0, 1) || outside(startLine, 0, 31) || outside(stopLine, 0, 31) ||
      (stopLine && !startLine)) {
    FatalError(kIllegalFunctionCall, kPlaceLocateCursor);
  }
  // Any move cancels a pending wrap, so the next character goes at the new place rather than onto
  // the next row.
  if (row || column) pendingWrap_ = false;
  if (row) cursor_.row = *row;
  if (column) cursor_.column = *column;
  if (visible) cursor_.visible = *visible == 1;
  if (startLine) cursor_.startLine = *startLine;
  if (stopLine) cursor_.stopLine = *stopLine;
}

void ScreenBuffer::NewLine() {
  pendingWrap_ = false;
  cursor_.column = 1;
  // Rows 1-23 just step down. From row 24 or 25, rows 2-24 move up one and row 24 is blanked, so
  // row 25 never scrolls.
  if (cursor_.row < kScreenRows - 1) {
    ++cursor_.row;
    return;
  }
  if (cursor_.row == kScreenRows) {
    // Writing on row 25 never scrolls it: the next row is row 24 again, scrolled.
    cursor_.row = kScreenRows - 1;
  }
  std::move(cells_.begin() + 1, cells_.begin() + (kScreenRows - 1), cells_.begin());
  const Cell blank{' ', static_cast<std::uint8_t>(colours_.foreground),
                   static_cast<std::uint8_t>(colours_.background)};
  cells_[kScreenRows - 2].fill(blank);
}

void ScreenBuffer::PrintText(std::string_view text) {
  // Text that does not fit in the rest of the row starts a new line first, unless it already
  // starts at column 1. Example: at column 75 there is room for 6, so a 10-character text is
  // written from column 1 of the next row.
  const int room = pendingWrap_ ? 0 : kScreenColumns - cursor_.column + 1;
  if (cursor_.column > 1 && static_cast<int>(text.size()) > room) NewLine();
  // A row's worth at a time, each character in the cell and colours a write of its own
  // would give it.
  const Cell pen{' ', static_cast<std::uint8_t>(colours_.foreground),
                 static_cast<std::uint8_t>(colours_.background)};
  while (!text.empty()) {
    // A chunk that ended at column 80 leaves this set, so the next chunk starts the following row.
    if (pendingWrap_) NewLine();
    const int column = cursor_.column;
    const std::size_t count =
        std::min(text.size(), static_cast<std::size_t>(kScreenColumns - column + 1));
    Cell* cell = &cells_[cursor_.row - 1][column - 1];
    for (std::size_t i = 0; i < count; ++i, ++cell) {
      *cell = pen;
      cell->character = static_cast<std::uint8_t>(text[i]);
    }
    text.remove_prefix(count);
    const int last = column + static_cast<int>(count) - 1;
    // After column 80 the cursor stays there; the next character starts the next row.
    pendingWrap_ = last == kScreenColumns;
    cursor_.column = pendingWrap_ ? kScreenColumns : last + 1;
  }
}

void ScreenBuffer::PrintLine(std::string_view text) {
  PrintText(text);
  NewLine();
}

void ScreenBuffer::Beep() { ++bells_; }

void ScreenBuffer::OutsideScreen() { FatalError(kIllegalFunctionCall, kPlaceScreenRead); }

// Returns the bells counted since the last call and sets the count back to zero; Terminal::Update
// takes them once per frame.
int ScreenBuffer::TakeBells() { return std::exchange(bells_, 0); }

std::string ScreenBuffer::RowText(int row) const {
  std::string text;
  for (int column = 1; column <= kScreenColumns; ++column) {
    text += static_cast<char>(At(row, column).character);
  }
  return text;
}

}  // namespace dezaridu
