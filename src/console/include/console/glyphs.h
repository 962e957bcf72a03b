// How a code page 437 byte looks on a terminal: the PC character ROM's glyph in UTF-8,
// or a printable ASCII stand-in where the terminal cannot show UTF-8.
#pragma once

#include <cstdint>
#include <string_view>

namespace dezaridu {

// UTF-8 of the glyph the PC shows for `byte`; never a control character (NUL is a blank).
std::string_view Cp437Utf8(std::uint8_t byte);

// A printable ASCII character (32-126) that stands in for the glyph of `byte`.
char Cp437Ascii(std::uint8_t byte);

// True for the bytes that show as an empty cell: NUL, space and 255.
constexpr bool IsBlankGlyph(std::uint8_t byte) { return byte == 0 || byte == ' ' || byte == 0xFF; }

}  // namespace dezaridu
