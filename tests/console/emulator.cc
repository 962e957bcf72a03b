// The libvterm wrapper for the console tests.
#include "console/emulator.h"

#include <vterm.h>

namespace dezaridu::testing {
namespace {

// Gives -1 for the terminal's default colour, -2 for a colour not given by palette index, and the
// palette index otherwise.
int ColourIndex(const VTermColor& colour, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
    return -1;
  }
  if (!VTERM_COLOR_IS_INDEXED(&colour)) return -2;
  return colour.indexed.idx;
}

// Encodes one code point in one, two or three bytes: 0xE9 gives 0xC3 0xA9, and 0x2550 gives 0xE2
// 0x95 0x90.
void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

Emulator::Emulator(int rows, int columns) : vt_(vterm_new(rows, columns)) {
  vterm_set_utf8(vt_, 1);
  VTermScreen* screen = vterm_obtain_screen(vt_);
  // One static callback table serves every emulator; each instance arrives through the user
  // pointer given to vterm_screen_set_callbacks.
  static const VTermScreenCallbacks kCallbacks = {
      .damage = nullptr,
      .moverect = nullptr,
      .movecursor =
          [](VTermPos pos, VTermPos, int, void* user) {
            auto* self = static_cast<Emulator*>(user);
            // libvterm counts from 0; the stored cursor counts from 1, as At does.
            self->cursor_.row = pos.row + 1;
            self->cursor_.column = pos.col + 1;
            return 1;
          },
      .settermprop =
          [](VTermProp prop, VTermValue* value, void* user) {
            auto* self = static_cast<Emulator*>(user);
            if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_.visible = value->boolean;
            if (prop == VTERM_PROP_CURSORSHAPE) self->cursor_.shape = value->number;
            return 1;
          },
      .bell =
          [](void* user) {
            ++static_cast<Emulator*>(user)->bells_;
            return 1;
          },
      .resize = nullptr,
      .sb_pushline =
          [](int, const VTermScreenCell*, void* user) {
            // Counts each line pushed off the top into scrollback, so a test can see that output
            // scrolled.
            ++static_cast<Emulator*>(user)->scrolledOff_;
            return 1;
          },
      .sb_popline = nullptr,
  };
  vterm_screen_set_callbacks(screen, &kCallbacks, this);
  // Starts from a reset screen with the callbacks already in place.
  vterm_screen_reset(screen, 1);
}

// Copying is deleted, so each vt_ is freed exactly once.
Emulator::~Emulator() { vterm_free(vt_); }

void Emulator::Feed(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

EmulatedCell Emulator::At(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(vterm_obtain_screen(vt_), VTermPos{row - 1, column - 1}, &cell);
  EmulatedCell result;
  // A cell's characters end at the first 0 or at VTERM_MAX_CHARS_PER_CELL; a cell with none reads
  // back as one space.
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
    AppendUtf8(result.text, cell.chars[i]);
  }
  if (result.text.empty()) result.text.push_back(' ');
  result.foreground = ColourIndex(cell.fg, true);
  result.background = ColourIndex(cell.bg, false);
  result.blink = cell.attrs.blink;
  return result;
}

}  // namespace dezaridu::testing
