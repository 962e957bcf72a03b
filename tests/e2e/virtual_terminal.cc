// libvterm 0.1.4 keeps colours set by SGR 30-37/90-97/40-47/100-107 as palette indexes
// 0-15 in each cell, so the indexes can be read directly without going through RGB.
#include "e2e/virtual_terminal.h"

#include <vterm.h>

#include <cstdio>

#include "e2e/cp437.h"

namespace dezaridu::e2e {
namespace {

// Maps a libvterm colour to the PC numbering: a default colour gives kDefaultColour, an RGB value
// or an index above 15 gives kOtherColour, and indexes 0-15 go through PcColourOfAnsi.
// `foreground` only picks which default test applies, since libvterm flags the foreground and
// background defaults apart.
int ColourOf(const VTermColor& colour, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
    return kDefaultColour;
  }
  if (!VTERM_COLOR_IS_INDEXED(&colour) || colour.indexed.idx > 15) return kOtherColour;
  return PcColourOfAnsi(colour.indexed.idx);
}

// Strips only ' ', which is what CellAt reports for an erased cell; any other trailing character
// stays.
void TrimRight(std::string& text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
}

}  // namespace

int PcColourOfAnsi(int ansiIndex) {
  // ANSI: black red green yellow blue magenta cyan white; PC: black blue green cyan red
  // magenta brown grey. The bright halves follow the same order.
  static constexpr int kPcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  // Example: ANSI 9, bright red, gives 9&7=1, so table entry 4, plus 9&8=8, so PC 12. The mask
  // keeps any index inside the table, though ColourOf passes only 0-15.
  return kPcOfAnsi[ansiIndex & 7] + (ansiIndex & 8);
}

// Plain static functions, because libvterm takes C function pointers; the `user` pointer is the
// VirtualTerminal registered in the constructor. Each returns 1 so libvterm counts the event as
// handled.
struct VirtualTerminal::Callbacks {
  static int SetTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<VirtualTerminal*>(user);
    switch (prop) {
      case VTERM_PROP_CURSORVISIBLE:
        self->cursorVisible_ = value->boolean != 0;
        break;
      case VTERM_PROP_CURSORBLINK:
        self->cursorBlink_ = value->boolean != 0;
        break;
      case VTERM_PROP_CURSORSHAPE:
        self->cursorShape_ = static_cast<CursorShape>(value->number);
        break;
      case VTERM_PROP_ALTSCREEN:
        self->alternateScreen_ = value->boolean != 0;
        break;
      default:
        break;
    }
    // Properties not tracked, such as a title, are still accepted and ignored.
    return 1;
  }
  static int Bell(void* user) {
    ++static_cast<VirtualTerminal*>(user)->bells_;
    return 1;
  }
  static int PushLine(int, const VTermScreenCell*, void* user) {
    ++static_cast<VirtualTerminal*>(user)->scrolledOff_;
    return 1;
  }
};

VirtualTerminal::VirtualTerminal(int rows, int columns, TerminalEncoding encoding)
    : encoding_(encoding), rows_(rows), columns_(columns) {
  vt_ = vterm_new(rows, columns);
  // UTF-8 input is set even for code page 437, because TranslateCp437 has already turned those
  // bytes into UTF-8 before libvterm sees them.
  vterm_set_utf8(vt_, 1);
  if (encoding_ == TerminalEncoding::Cp437) {
    // Bold then turns colours 0-7 bright, as the header describes for code page 437 terminals.
    vterm_state_set_bold_highbright(vterm_obtain_state(vt_), 1);
  }
  // Built once and shared by every instance: it holds only function pointers, and each instance
  // passes its own `this` as user data. Being static, it outlives every screen that keeps a
  // pointer to it.
  static const VTermScreenCallbacks kCallbacks = [] {
    VTermScreenCallbacks callbacks = {};
    callbacks.settermprop = &Callbacks::SetTermProp;
    callbacks.bell = &Callbacks::Bell;
    callbacks.sb_pushline = &Callbacks::PushLine;
    return callbacks;
  }();
  VTermScreen* screen = vterm_obtain_screen(vt_);
  vterm_screen_set_callbacks(screen, &kCallbacks, this);
  vterm_screen_enable_altscreen(screen, 1);
  // The hard reset clears the screen and puts the cursor at 1,1, as the header promises.
  vterm_screen_reset(screen, 1);
  // Answers to queries pile up in libvterm's output buffer and are dropped: the program
  // never asks, and a test must not depend on answers it would not get everywhere.
}

VirtualTerminal::~VirtualTerminal() { vterm_free(vt_); }

// A small escape parser whose state, parse_, survives between calls, so a sequence split across
// two Feed calls is still recognised. Only in Ground are bytes rewritten: a byte from 0x80 up, or
// a C0 control other than NUL, BEL, BS, HT, LF and CR, becomes the UTF-8 of its glyph. Bytes
// inside sequences and strings pass unchanged, so libvterm still acts on them.
std::string VirtualTerminal::TranslateCp437(std::string_view bytes) {
  std::string out;
  for (const char byte : bytes) {
    const auto b = static_cast<unsigned char>(byte);
    switch (parse_) {
      case Parse::Ground:
        if (b == 0x1B) {
          parse_ = Parse::Escape;
        } else if (b >= 0x80 || (b >= 0x01 && b < 0x20 && b != 0x07 && b != 0x08 && b != 0x09 &&
                                 b != 0x0A && b != 0x0D)) {
          out += Utf8Of(Cp437Glyph(b));
          // Skips the raw byte append below, so the glyph is not followed by the original byte.
          continue;
        } else if (b == 0x09 || b == 0x0A || b == 0x7F) {
          // HT, LF and DEL still reach libvterm and act, but are counted; BEL, BS, CR and NUL pass
          // uncounted.
          ++strayControls_;
        }
        break;
      case Parse::Escape:
        // '[' opens a CSI and ']' 'P' '_' '^' 'X' open a string (OSC, DCS, APC, PM, SOS). Any
        // other byte completes a two-byte escape such as ESC =.
        parse_ = b == '['                                                     ? Parse::Sequence
                 : (b == ']' || b == 'P' || b == '_' || b == '^' || b == 'X') ? Parse::String
                                                                              : Parse::Ground;
        break;
      case Parse::Sequence:
        // Parameter and intermediate bytes keep the state; a final byte 0x40-0x7E ends the CSI.
        if (b >= 0x40 && b <= 0x7E) parse_ = Parse::Ground;
        break;
      case Parse::String:
        // A string ends at BEL or at ESC \; ESC followed by anything else returns to String.
        if (b == 0x07) parse_ = Parse::Ground;
        if (b == 0x1B) parse_ = Parse::StringEscape;
        break;
      case Parse::StringEscape:
        parse_ = b == '\\' ? Parse::Ground : Parse::String;
        break;
    }
    out += byte;
  }
  return out;
}

void VirtualTerminal::Feed(std::string_view bytes) {
  if (encoding_ == TerminalEncoding::Cp437) {
    const std::string translated = TranslateCp437(bytes);
    vterm_input_write(vt_, translated.data(), translated.size());
  } else {
    vterm_input_write(vt_, bytes.data(), bytes.size());
  }
  // The answer buffer is drained after every write so it never fills.
  char sink[256];
  while (vterm_output_read(vt_, sink, sizeof sink) > 0) {
  }
}

void VirtualTerminal::Resize(int rows, int columns) {
  // The stored size is updated with libvterm's, so the bounds checks in CellAt and the row loops
  // follow the new size.
  rows_ = rows;
  columns_ = columns;
  vterm_set_size(vt_, rows, columns);
}

ScreenCell VirtualTerminal::CellAt(int row, int column) const {
  ScreenCell cell;
  // An out-of-range cell returns before text is set, so its text stays empty; Text therefore adds
  // nothing for columns past the edge.
  if (row < 1 || row > rows_ || column < 1 || column > columns_) return cell;
  VTermScreenCell raw;
  vterm_screen_get_cell(vterm_obtain_screen(vt_), VTermPos{row - 1, column - 1}, &raw);
  cell.text.clear();
  // A cell can hold a base character plus combining ones; all are joined into `text`.
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && raw.chars[i] != 0; ++i) {
    cell.text += Utf8Of(raw.chars[i]);
  }
  if (cell.text.empty()) cell.text = " ";
  cell.glyph = raw.chars[0] == 0 ? U' ' : static_cast<char32_t>(raw.chars[0]);
  cell.foreground = ColourOf(raw.fg, true);
  cell.background = ColourOf(raw.bg, false);
  cell.blink = raw.attrs.blink != 0;
  cell.bold = raw.attrs.bold != 0;
  cell.reverse = raw.attrs.reverse != 0;
  return cell;
}

std::string VirtualTerminal::Text(int row, int column, int length) const {
  std::string text;
  // Cell texts are UTF-8, so the result can be longer in bytes than `length`; Text(r, c, 16) over
  // "Café" counts é as two bytes.
  for (int c = column; c < column + length; ++c) text += CellAt(row, c).text;
  return text;
}

std::string VirtualTerminal::RowText(int row) const {
  std::string text = Text(row, 1, columns_);
  TrimRight(text);
  return text;
}

std::string VirtualTerminal::RowBytes(int row) const {
  std::string bytes;
  for (int c = 1; c <= columns_; ++c) {
    // Only the first character of each cell is mapped back, so combining characters are ignored.
    auto byte = Cp437Byte(CellAt(row, c).glyph);
    bytes += byte ? static_cast<char>(*byte) : '?';
  }
  TrimRight(bytes);
  return bytes;
}

int VirtualTerminal::FindRow(std::string_view text) const {
  for (int row = 1; row <= rows_; ++row) {
    // The topmost match wins; an empty `text` matches the first blank row.
    if (RowText(row) == text) return row;
  }
  return 0;
}

CursorInfo VirtualTerminal::Cursor() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  // Position comes from libvterm 0-based and is shifted to 1-based; visibility, shape and blink
  // are the values the SetTermProp callback recorded.
  return CursorInfo{pos.row + 1, pos.col + 1, cursorVisible_, cursorShape_, cursorBlink_};
}

PenInfo VirtualTerminal::Pen() const {
  VTermState* state = vterm_obtain_state(vt_);
  VTermValue value;
  PenInfo pen;
  vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &value);
  // Uses the same mapping as CellAt, so a pen colour compares directly with a cell's.
  pen.foreground = ColourOf(value.color, true);
  vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &value);
  pen.background = ColourOf(value.color, false);
  vterm_state_get_penattr(state, VTERM_ATTR_BLINK, &value);
  pen.blink = value.boolean != 0;
  vterm_state_get_penattr(state, VTERM_ATTR_BOLD, &value);
  pen.bold = value.boolean != 0;
  return pen;
}

std::string VirtualTerminal::Dump() const {
  std::string out;
  char line[32];
  for (int row = 1; row <= rows_; ++row) {
    // Row 7 prints as " 7|"; rows above 99 just widen the field, and 32 bytes hold any int.
    std::snprintf(line, sizeof line, "%2d|", row);
    out += line + RowText(row) + "\n";
  }
  CursorInfo cursor = Cursor();
  out += "cursor " + std::to_string(cursor.row) + "," + std::to_string(cursor.column) +
         (cursor.visible ? " shown\n" : " hidden\n");
  return out;
}

}  // namespace dezaridu::e2e
