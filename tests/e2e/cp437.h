// The code page 437 glyphs as a terminal should show them, so that tests can read the
// emulated screen back as the bytes the program meant to show.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace dezaridu::e2e {

// The Unicode code point that shows `byte` (NUL shows as a blank).
char32_t Cp437Glyph(std::uint8_t byte);

// The byte whose glyph is `glyph`; also accepts the usual look-alikes (U+25B6 for 0x10,
// U+03B2 for 0xE1, ...). Empty for a code point that no byte shows.
std::optional<std::uint8_t> Cp437Byte(char32_t glyph);

// `c` encoded in UTF-8.
std::string Utf8Of(char32_t c);

}  // namespace dezaridu::e2e
