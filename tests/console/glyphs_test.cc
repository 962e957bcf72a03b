// The code page 437 glyph tables.
#include "console/glyphs.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace dezaridu {
namespace {

// Spot checks across the control range, ASCII and the upper half; byte 0 shows as a plain space.
TEST(GlyphsTest, CharacterRomGlyphsInUtf8) {
  const struct {
    int byte;
    std::string_view utf8;
  } kCases[] = {
      {0x00, " "},      {0x01, "\u263A"}, {0x07, "\u2022"}, {0x0A, "\u25D9"}, {0x0D, "\u266A"},
      {0x10, "\u25BA"}, {0x11, "\u25C4"}, {0x1B, "\u2190"}, {0x1F, "\u25BC"}, {0x41, "A"},
      {0x7F, "\u2302"}, {0x80, "\u00C7"}, {0x9E, "\u20A7"}, {0xB3, "\u2502"}, {0xC9, "\u2554"},
      {0xCD, "\u2550"}, {0xDB, "\u2588"}, {0xE1, "\u00DF"}, {0xE6, "\u00B5"}, {0xFE, "\u25A0"},
      {0xFF, "\u00A0"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Cp437Utf8(static_cast<std::uint8_t>(c.byte)), c.utf8) << c.byte;
  }
}

// Cp437Ascii gives each byte one ASCII look-alike: line-drawing bytes become '=', '-', '|' or '+',
// accented letters their base letter, blanks a space.
TEST(GlyphsTest, AsciiStandInsLookAlike) {
  const struct {
    int byte;
    char ascii;
  } kCases[] = {
      {0xCD, '='}, {0xC4, '-'}, {0xB3, '|'}, {0xBA, '|'}, {0xC9, '+'}, {0xC5, '+'}, {0x82, 'e'},
      {0x8E, 'A'}, {0xA4, 'n'}, {0x00, ' '}, {0x1B, '<'}, {0x7F, '^'}, {0xFF, ' '}, {0x41, 'A'},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Cp437Ascii(static_cast<std::uint8_t>(c.byte)), c.ascii) << c.byte;
  }
}

// Over all 256 bytes the ASCII form is printable and no UTF-8 byte is below 0x20 or equal to 0x7F,
// so output carries no control code.
TEST(GlyphsTest, NoByteBecomesAControlCharacter) {
  std::string seen;
  for (int byte = 0; byte < 256; ++byte) {
    const auto b = static_cast<std::uint8_t>(byte);
    const char ascii = Cp437Ascii(b);
    EXPECT_GE(ascii, 32) << byte;
    EXPECT_LE(ascii, 126) << byte;
    const std::string_view utf8 = Cp437Utf8(b);
    ASSERT_FALSE(utf8.empty()) << byte;
    for (char c : utf8) {
      const auto u = static_cast<unsigned char>(c);
      EXPECT_TRUE(u >= 0x20 && u != 0x7F) << byte;
    }
    // Every byte has a glyph of its own (the blanks aside).
    if (byte != 0 && byte != 0x20) {
      // Each glyph is kept in seen followed by '|', which marks where it ends; bytes 0 and 0x20
      // both show as a space and are left out.
      EXPECT_EQ(seen.find(std::string(utf8) + '|'), std::string::npos) << byte;
      seen += std::string(utf8) + '|';
    }
  }
}

// ASCII, control bytes included, types as itself; NUL, characters outside the code page, and
// glyphs shown for low bytes, such as U+263A for 0x01, give nothing.
TEST(GlyphsTest, TypedCharactersBecomeTheirBytes) {
  const struct {
    char16_t typed;
    std::optional<std::uint8_t> byte;
  } kCases[] = {
      {u'A', 0x41},
      {u'~', 0x7E},
      {u'\x01', 0x01},
      {u'\x7F', 0x7F},
      {u'\u00E9', 0x82},
      {u'\u00C7', 0x80},
      {u'\u00A0', 0xFF},
      {u'\u2591', 0xB0},
      {u'\0', std::nullopt},
      {u'\u263A', std::nullopt},
      {u'\u20AC', std::nullopt},
      {u'\u2302', std::nullopt},
      {u'\xD83D', std::nullopt},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Cp437Typed(c.typed), c.byte) << static_cast<int>(c.typed);
  }
  // Every glyph of 128-255 typed gives its byte back.
  for (int byte = 0x80; byte < 0x100; ++byte) {
    const auto b = static_cast<std::uint8_t>(byte);
    EXPECT_EQ(Cp437Typed(Cp437Unicode(b)), b) << byte;
  }
}

}  // namespace
}  // namespace dezaridu
