// The difference between what the terminal shows and the screen buffer, as terminal bytes.
#include "console/renderer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>
#include <utility>

#include "console/glyphs.h"

namespace dezaridu {
namespace {

// Every sequence the renderer sends, by what it does.
namespace seq {
constexpr std::string_view kCsi = "\x1b[";
constexpr std::string_view kHome = "\x1b[H";
constexpr std::string_view kEraseScreen = "\x1b[2J";
constexpr std::string_view kResetAttributes = "\x1b[0m";
constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr std::string_view kShowCursor = "\x1b[?25h";
// The cursor's shape: the Linux console's own sequences, and DECSCUSR (blinking, as the
// PC's cursor) everywhere else.
constexpr std::string_view kLinuxUnderlineCursor = "\x1b[?2c";
constexpr std::string_view kLinuxBlockCursor = "\x1b[?6c";
constexpr std::string_view kLinuxDefaultCursor = "\x1b[?0c";
constexpr std::string_view kUnderlineCursor = "\x1b[3 q";
constexpr std::string_view kBlockCursor = "\x1b[1 q";
constexpr std::string_view kDefaultCursor = "\x1b[0 q";
// The cursor's colour (OSC 12, ended by ST), and the terminal's own colour back (OSC 112).
constexpr std::string_view kCursorColour = "\x1b]12;rgb:";
constexpr std::string_view kStringTerminator = "\x1b\\";
constexpr std::string_view kDefaultCursorColour = "\x1b]112\x1b\\";
}  // namespace seq

// ANSI colour number of each PC colour 0-7 (the PC swaps red and blue, cyan and brown).
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// A blank run at least this long is erased (ECH, taking the background) instead of written.
constexpr int kMinEraseRun = 8;

// The decimal digits of `n`, onto a std::string or a Renderer::Short.
template <typename Out>
void AppendNumber(Out& out, int n) {
  char digits[12];
  out += std::string_view(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

}  // namespace

// A cursor movement, or the few glyphs that move the cursor by rewriting what is there: a
// handful of bytes, compared and built on the stack. One that does not fit never wins.
class Renderer::Short {
 public:
  Short() = default;
  explicit Short(std::string_view bytes) { *this += bytes; }
  static Short Unusable() {
    Short never;
    never.overflow_ = true;
    return never;
  }

  Short& operator+=(std::string_view bytes) {
    if (bytes.size() > kCapacity - size_) {
      overflow_ = true;
    } else {
      bytes.copy(bytes_ + size_, bytes.size());
      size_ += bytes.size();
    }
    return *this;
  }
  Short& operator+=(char byte) { return *this += std::string_view(&byte, 1); }
  Short& operator+=(const Short& other) {
    overflow_ = overflow_ || other.overflow_;
    return *this += other.View();
  }

  // What the candidates are compared by: one that did not fit is longer than any.
  std::size_t Length() const { return overflow_ ? kCapacity + 1 : size_; }
  std::string_view View() const { return {bytes_, size_}; }

 private:
  static constexpr std::size_t kCapacity = 32;
  char bytes_[kCapacity];
  std::size_t size_ = 0;
  bool overflow_ = false;
};

namespace {

using Short = Renderer::Short;

Short Csi(int n, char final) {
  Short s(seq::kCsi);
  if (n != 1) AppendNumber(s, n);
  s += final;
  return s;
}

Short CursorPosition(int row, int column) {
  if (row == 1 && column == 1) return Short(seq::kHome);
  Short s(seq::kCsi);
  AppendNumber(s, row);
  if (column != 1) {
    s += ';';
    AppendNumber(s, column);
  }
  s += 'H';
  return s;
}

void KeepShorter(Short& best, const Short& candidate) {
  if (candidate.Length() < best.Length()) best = candidate;
}

// Two cells look the same when their glyphs and colours match; the foreground of a blank
// does not show.
inline bool SameLook(const Cell& a, const Cell& b) {
  const bool blankA = IsBlankGlyph(a.character);
  const bool blankB = IsBlankGlyph(b.character);
  if (blankA || blankB) return blankA && blankB && a.background == b.background;
  return a == b;
}

// The bright colours as 90-97, or for a plain ANSI terminal as bold (SGR 1) with 30-37.
void AppendForeground(std::string& codes, int foreground, bool boldForBright) {
  const int colour = foreground & 15;
  if (boldForBright) {
    if (colour >= 8) codes += "1;";
    AppendNumber(codes, 30 + kAnsiOfPc[colour & 7]);
  } else {
    AppendNumber(codes, (colour < 8 ? 30 : 90) + kAnsiOfPc[colour & 7]);
  }
}

void AppendBackground(std::string& codes, int background) {
  AppendNumber(codes, 40 + kAnsiOfPc[background & 7]);
}

// The PC palette, for the cursor colour (OSC 12), which takes a colour value, not a number.
constexpr const char* kPcRgb[16] = {
    "00/00/00", "00/00/aa", "00/aa/00", "00/aa/aa", "aa/00/00", "aa/00/aa", "aa/55/00", "aa/aa/aa",
    "55/55/55", "55/55/ff", "55/ff/55", "55/ff/ff", "ff/55/55", "ff/55/ff", "ff/ff/55", "ff/ff/ff",
};

}  // namespace

Renderer::Renderer(const RenderOptions& options) : options_(options) {}

void Renderer::Resize(int rows, int columns) {
  options_.rows = std::max(1, rows);
  options_.columns = std::max(1, columns);
  ForgetScreen();
}

void Renderer::ForgetScreen() {
  wholeNeeded_ = true;
  cursorKnown_ = false;
  noticeShown_ = false;
}

bool Renderer::TooSmall() const {
  return options_.rows < kScreenRows || options_.columns < kScreenColumns;
}

// A part of the form would be cut off, and the field being typed in could be out of
// sight: the form waits, whole, until the window is large enough. Keys still act.
std::string Renderer::RenderNotice(int bells) {
  std::string out;
  if (!noticeShown_) {
    std::string text = "The form needs a window of ";
    AppendNumber(text, kScreenColumns);
    text += 'x';
    AppendNumber(text, kScreenRows);
    text += "; this one is ";
    AppendNumber(text, options_.columns);
    text += 'x';
    AppendNumber(text, options_.rows);
    text += '.';
    out.append(seq::kHideCursor)
        .append(seq::kResetAttributes)
        .append(seq::kHome)
        .append(seq::kEraseScreen);
    // Word by word into lines of the window's width; a word wider than that is cut.
    int row = 1;
    std::size_t at = 0;
    while (at < text.size() && row <= options_.rows) {
      std::size_t end = std::min(text.size(), at + static_cast<std::size_t>(options_.columns));
      if (end < text.size()) {
        const std::size_t blank = text.rfind(' ', end);
        if (blank != std::string::npos && blank > at) end = blank;
      }
      out += CursorPosition(row, 1).View();
      out.append(text, at, end - at);
      at = text.find_first_not_of(' ', end);
      if (at == std::string::npos) break;
      ++row;
    }
    noticeShown_ = true;
    wholeNeeded_ = true;  // the form is drawn whole once the window is large enough
    cursorKnown_ = false;
    cursorVisible_ = false;
    pen_.known = false;
  }
  out.append(std::max(0, bells), '\a');
  return out;
}

std::optional<int> Renderer::CursorColumn() const {
  if (!cursorKnown_) return std::nullopt;
  return cursorColumn_;
}

template <typename Out>
inline void Renderer::AppendGlyph(std::uint8_t byte, Out& out) const {
  if (IsBlankGlyph(byte)) {
    out += ' ';
    return;
  }
  switch (options_.charset) {
    case Charset::Utf8:
      // Most of a form is ASCII, one byte each: no copy of a string for it.
      if (byte >= 0x20 && byte < 0x7F) {
        out += static_cast<char>(byte);
      } else {
        out += Cp437Utf8(byte);
      }
      break;
    case Charset::Cp437:
      // The byte itself, which the terminal draws; a stand-in where it would act.
      out += Cp437TerminalActsOn(byte) ? Cp437Ascii(byte) : static_cast<char>(byte);
      break;
    case Charset::Ascii:
      out += Cp437Ascii(byte);
      break;
  }
}

void Renderer::SetPen(int foreground, int background, std::string& out) {
  const bool blink = foreground >= 16;
  // The codes go straight after CSI; when none is needed, CSI is taken back.
  const std::size_t start = out.size();
  out += seq::kCsi;
  const std::size_t first = out.size();
  const auto separate = [&out, first] {
    if (out.size() > first) out += ';';
  };
  const bool bold = options_.plainAnsi;
  // Blink, and bold where it makes the bright colours, are switched off by a reset, which
  // then sets both colours again.
  const bool brightEnds = bold && (pen_.foreground & 8) && !(foreground & 8);
  if (!pen_.known || (pen_.foreground >= 16 && !blink) || brightEnds) {
    out += blink ? "0;5;" : "0;";
    AppendForeground(out, foreground, bold);
    out += ';';
    AppendBackground(out, background);
  } else {
    if (blink && pen_.foreground < 16) out += '5';
    if ((foreground & 15) != (pen_.foreground & 15)) {
      separate();
      AppendForeground(out, foreground, bold);
    }
    if (background != pen_.background) {
      separate();
      AppendBackground(out, background);
    }
  }
  pen_ = {foreground, background, true};
  if (out.size() == first) {
    out.resize(start);
  } else {
    out += 'm';
  }
}

inline bool Renderer::PenFits(const Cell& cell) const {
  if (!pen_.known || pen_.background != cell.background) return false;
  return IsBlankGlyph(cell.character) || pen_.foreground == cell.foreground;
}

inline void Renderer::SetPenFor(const Cell& cell, std::string& out) {
  if (PenFits(cell)) return;
  // A blank needs only its background; keeping the foreground saves bytes.
  const int foreground =
      IsBlankGlyph(cell.character) && pen_.known ? pen_.foreground : cell.foreground;
  SetPen(foreground, cell.background, out);
}

std::string Renderer::SetColours(ColourPair colours) {
  std::string out;
  if (!pen_.known || pen_.foreground != colours.foreground ||
      pen_.background != colours.background) {
    SetPen(colours.foreground, colours.background & 7, out);
  }
  return out;
}

void Renderer::Clear(const ScreenBuffer& screen, std::string& out) {
  const bool fits = options_.rows <= kScreenRows && options_.columns <= kScreenColumns;
  if (options_.backgroundColourErase && fits) {
    // Clear in the colours of the most common blank; then only the other cells are sent.
    // The screen's colours are 0-31 on 0-7; on a tie the lowest pair wins.
    std::array<int, 32 * 8> blanks{};
    for (int row = 1; row <= VisibleRows(); ++row) {
      for (int column = 1; column <= VisibleColumns(); ++column) {
        const Cell& cell = screen.At(row, column);
        if (IsBlankGlyph(cell.character))
          ++blanks[(cell.foreground & 31) * 8 + (cell.background & 7)];
      }
    }
    std::pair<int, int> colours{screen.At(1, 1).foreground, screen.At(1, 1).background};
    int most = 0;
    for (int pair = 0; pair < static_cast<int>(blanks.size()); ++pair) {
      if (blanks[pair] > most) {
        colours = {pair / 8, pair % 8};
        most = blanks[pair];
      }
    }
    pen_.known = false;
    SetPen(colours.first, colours.second, out);
    out.append(seq::kHome).append(seq::kEraseScreen);
    const Cell blank{' ', static_cast<std::uint8_t>(colours.first),
                     static_cast<std::uint8_t>(colours.second)};
    for (auto& row : front_) row.fill(Shown{blank, true});
  } else {
    // Without background colour erase a cleared cell has the terminal's own colours; on a
    // larger terminal the area around the screen keeps them. Every cell is then sent.
    out.append(seq::kResetAttributes).append(seq::kHome).append(seq::kEraseScreen);
    for (auto& row : front_) row.fill(Shown{});
    pen_.known = false;
  }
  cursorKnown_ = true;
  cursorRow_ = cursorColumn_ = 1;
  wholeNeeded_ = false;
}

// Rewriting the cells between `from` and `to` moves the cursor too, when they already show
// the right thing in the current colours.
Short Renderer::Gap(const ScreenBuffer& screen, int row, int from, int to) const {
  Short text;
  for (int column = from; column < to; ++column) {
    const Cell& cell = screen.At(row, column);
    const Shown& shown = front_[row - 1][column - 1];
    if (!shown.known || !SameLook(shown.cell, cell) || !PenFits(cell)) return Short::Unusable();
    AppendGlyph(cell.character, text);
  }
  return text;
}

Short Renderer::Horizontal(const ScreenBuffer& screen, int row, int from, int to) const {
  if (from == to) return {};
  // Not every plain ANSI terminal has CHA: its place is then left to the cursor position.
  Short best = options_.plainAnsi ? CursorPosition(row, to) : Csi(to, 'G');
  if (to < from) {
    const int n = from - to;
    if (n <= 4) KeepShorter(best, Short(std::string_view("\b\b\b\b", n)));
    KeepShorter(best, Csi(n, 'D'));
    Short carriage("\r");
    if (to != 1) carriage += Csi(to - 1, 'C');
    KeepShorter(best, carriage);
  } else {
    KeepShorter(best, Csi(to - from, 'C'));
    if (to - from < static_cast<int>(best.Length())) KeepShorter(best, Gap(screen, row, from, to));
  }
  return best;
}

void Renderer::MoveTo(const ScreenBuffer& screen, int row, int column, std::string& out) {
  if (cursorKnown_ && cursorRow_ == row && cursorColumn_ == column) return;
  Short best = CursorPosition(row, column);
  if (cursorKnown_) {
    if (cursorRow_ == row) {
      KeepShorter(best, Horizontal(screen, row, cursorColumn_, column));
    } else {
      // Line feed is not used: without raw output it would also return the carriage.
      const Short vertical =
          row < cursorRow_ ? Csi(cursorRow_ - row, 'A') : Csi(row - cursorRow_, 'B');
      Short along = vertical;
      along += Horizontal(screen, row, cursorColumn_, column);
      KeepShorter(best, along);
      Short fromStart("\r");
      fromStart += vertical;
      fromStart += Horizontal(screen, row, 1, column);
      KeepShorter(best, fromStart);
    }
  }
  out += best.View();
  cursorKnown_ = true;
  cursorRow_ = row;
  cursorColumn_ = column;
}

inline void Renderer::Put(int row, int column, const Cell& cell, std::string& out) {
  SetPenFor(cell, out);
  AppendGlyph(cell.character, out);
  Front(row, column) = {cell, true};
  // After the terminal's last column its cursor waits for the next character in a state
  // that terminals treat differently, so its place counts as unknown.
  if (column >= options_.columns) {
    cursorKnown_ = false;
  } else {
    cursorColumn_ = column + 1;
  }
}

inline int Renderer::BlankRun(const ScreenBuffer& screen, int row, int column) const {
  const Cell& first = screen.At(row, column);
  if (!IsBlankGlyph(first.character)) return 0;
  int length = 0;
  for (int c = column; c <= VisibleColumns(); ++c, ++length) {
    const Cell& cell = screen.At(row, c);
    if (!IsBlankGlyph(cell.character) || cell.background != first.background) break;
  }
  return length;
}

void Renderer::PlaceCursor(const ScreenBuffer& screen, std::string& out) {
  const CursorState& cursor = screen.Cursor();
  MoveTo(screen, std::min(cursor.row, VisibleRows()), std::min(cursor.column, VisibleColumns()),
         out);
  if (!cursor.visible) return;
  // Plain ANSI terminals have no shape or colour of the cursor to set.
  if (options_.plainAnsi) {
    if (cursorVisible_ != true) {
      out += seq::kShowCursor;
      cursorVisible_ = true;
    }
    return;
  }
  // A block over no more than the cell's three bottom scan lines is an underline.
  const CursorShape shape = cursor.startLine <= cursor.stopLine && cursor.startLine >= 5
                                ? CursorShape::Underline
                                : CursorShape::Block;
  if (shape != cursorShape_) {
    const bool underline = shape == CursorShape::Underline;
    if (options_.linuxCursor) {
      out += underline ? seq::kLinuxUnderlineCursor : seq::kLinuxBlockCursor;
    } else {
      out += underline ? seq::kUnderlineCursor : seq::kBlockCursor;
    }
    cursorShape_ = shape;
    shapeChanged_ = true;
  }
  // On the PC the cursor takes the colour of the text under it; a terminal may draw it in
  // its own foreground, black on the black fields.
  const int colour = screen.At(cursor.row, std::min(cursor.column, kScreenColumns)).foreground & 15;
  if (!options_.linuxCursor && colour != cursorColour_) {
    out.append(seq::kCursorColour).append(kPcRgb[colour]).append(seq::kStringTerminator);
    cursorColour_ = colour;
  }
  if (cursorVisible_ != true) {
    out += seq::kShowCursor;
    cursorVisible_ = true;
  }
}

std::string Renderer::Render(const ScreenBuffer& screen, int bells) {
  if (TooSmall()) return RenderNotice(bells);
  noticeShown_ = false;
  std::string out;
  // A whole screen is about 2 KB: one allocation for it.
  if (wholeNeeded_) out.reserve(4096);
  // Hide first, so that the cursor does not wander over the screen while it is drawn.
  if (!screen.Cursor().visible && cursorVisible_ != false) {
    out += seq::kHideCursor;
    cursorVisible_ = false;
  }
  if (wholeNeeded_) Clear(screen, out);
  const bool erase = options_.backgroundColourErase;
  for (int row = 1; row <= VisibleRows(); ++row) {
    // The cells of a blank run too short to erase start shorter runs still.
    int shortRunEnd = 1;
    for (int column = 1; column <= VisibleColumns();) {
      const Cell& cell = screen.At(row, column);
      const Shown& shown = Front(row, column);
      if (shown.known && (shown.cell == cell || SameLook(shown.cell, cell))) {
        ++column;
        continue;
      }
      MoveTo(screen, row, column, out);
      int run = 0;
      if (erase && !options_.plainAnsi && column >= shortRunEnd) {
        run = BlankRun(screen, row, column);
        shortRunEnd = column + run;
      }
      if (run >= kMinEraseRun) {
        SetPenFor(cell, out);
        out += Csi(run, 'X').View();
        const Cell blank{' ', static_cast<std::uint8_t>(pen_.foreground), cell.background};
        for (int c = column; c < column + run; ++c) Front(row, c) = {blank, true};
        column += run;
        continue;
      }
      Put(row, column, cell, out);
      ++column;
    }
  }
  // End in the program's current colours: what it writes next (a typed character) then
  // needs no colour change.
  out += SetColours(screen.Colours());
  PlaceCursor(screen, out);
  out.append(std::max(0, bells), '\a');
  return out;
}

std::string Renderer::SetUp() {
  cursorVisible_ = false;
  return std::string(seq::kHideCursor);
}

std::string Renderer::PlaceCursorAgain() const {
  if (!cursorKnown_) return {};
  return std::string(CursorPosition(cursorRow_, cursorColumn_).View());
}

std::string Renderer::HandBackBytes() const {
  std::string out(seq::kShowCursor);
  if (shapeChanged_) out += options_.linuxCursor ? seq::kLinuxDefaultCursor : seq::kDefaultCursor;
  if (cursorColour_ >= 0) out += seq::kDefaultCursorColour;
  out += seq::kResetAttributes;
  return out;
}

std::string Renderer::HandBack() {
  std::string out = HandBackBytes();
  cursorVisible_ = true;
  cursorShape_ = CursorShape::TerminalDefault;
  shapeChanged_ = false;
  cursorColour_ = -1;
  pen_.known = false;
  return out;
}

}  // namespace dezaridu
