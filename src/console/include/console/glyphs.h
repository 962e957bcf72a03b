// How a code page 437 byte looks on a terminal: the PC character ROM's glyph in UTF-8,
// or a printable ASCII stand-in where the terminal cannot show UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace dezaridu {

// UTF-8 of the glyph the PC shows for `byte`; never a control character (NUL is a blank).
std::string_view Cp437Utf8(std::uint8_t byte);

// The Unicode code point of the glyph the PC shows for `byte` (NUL as a space).
char16_t Cp437Unicode(std::uint8_t byte);

// The code page 437 byte of a character typed on a keyboard that delivers Unicode: ASCII,
// control characters included, as it is; the letters and signs of 128-255 by their glyph.
// nullopt for NUL and for what code page 437 cannot hold (the pictures of the control
// codes too: typing one is no control key).
std::optional<std::uint8_t> Cp437Typed(char16_t character);

// A printable ASCII character (32-126) that stands in for the glyph of `byte`.
char Cp437Ascii(std::uint8_t byte);

// True for the bytes a terminal that draws code page 437 itself would act on instead of
// drawing: the controls of the cursor, the bell and escape, and those that switch
// character sets or cancel sequences. They are shown there as their ASCII stand-ins.
constexpr bool Cp437TerminalActsOn(std::uint8_t byte) {
  return (byte >= 0x07 && byte <= 0x0F) || byte == 0x18 || byte == 0x1A || byte == 0x1B ||
         byte == 0x7F;
}

// True for the bytes that show as an empty cell: NUL, space and 255.
constexpr bool IsBlankGlyph(std::uint8_t byte) { return byte == 0 || byte == ' ' || byte == 0xFF; }

}  // namespace dezaridu
