// The PC character ROM as Unicode, and its ASCII stand-ins. The ROM draws a picture for
// every byte, the control codes included, so a byte from a settings file can never act on
// the terminal.
#include "console/glyphs.h"

#include <array>

namespace dezaridu {
namespace {

// Code points of bytes 0x00-0x1F (the control-code pictures; NUL is a blank).
constexpr char16_t kLow[32] = {
    u' ',      u'\u263A', u'\u263B', u'\u2665', u'\u2666', u'\u2663', u'\u2660', u'\u2022',
    u'\u25D8', u'\u25CB', u'\u25D9', u'\u2642', u'\u2640', u'\u266A', u'\u266B', u'\u263C',
    u'\u25BA', u'\u25C4', u'\u2195', u'\u203C', u'\u00B6', u'\u00A7', u'\u25AC', u'\u21A8',
    u'\u2191', u'\u2193', u'\u2192', u'\u2190', u'\u221F', u'\u2194', u'\u25B2', u'\u25BC',
};

// Byte 0x7F, a house.
constexpr char16_t kDelete = u'\u2302';

// Code points of bytes 0x80-0xFF.
constexpr char16_t kHigh[128] = {
    u'\u00C7', u'\u00FC', u'\u00E9', u'\u00E2', u'\u00E4', u'\u00E0', u'\u00E5', u'\u00E7',
    u'\u00EA', u'\u00EB', u'\u00E8', u'\u00EF', u'\u00EE', u'\u00EC', u'\u00C4', u'\u00C5',
    u'\u00C9', u'\u00E6', u'\u00C6', u'\u00F4', u'\u00F6', u'\u00F2', u'\u00FB', u'\u00F9',
    u'\u00FF', u'\u00D6', u'\u00DC', u'\u00A2', u'\u00A3', u'\u00A5', u'\u20A7', u'\u0192',
    u'\u00E1', u'\u00ED', u'\u00F3', u'\u00FA', u'\u00F1', u'\u00D1', u'\u00AA', u'\u00BA',
    u'\u00BF', u'\u2310', u'\u00AC', u'\u00BD', u'\u00BC', u'\u00A1', u'\u00AB', u'\u00BB',
    u'\u2591', u'\u2592', u'\u2593', u'\u2502', u'\u2524', u'\u2561', u'\u2562', u'\u2556',
    u'\u2555', u'\u2563', u'\u2551', u'\u2557', u'\u255D', u'\u255C', u'\u255B', u'\u2510',
    u'\u2514', u'\u2534', u'\u252C', u'\u251C', u'\u2500', u'\u253C', u'\u255E', u'\u255F',
    u'\u255A', u'\u2554', u'\u2569', u'\u2566', u'\u2560', u'\u2550', u'\u256C', u'\u2567',
    u'\u2568', u'\u2564', u'\u2565', u'\u2559', u'\u2558', u'\u2552', u'\u2553', u'\u256B',
    u'\u256A', u'\u2518', u'\u250C', u'\u2588', u'\u2584', u'\u258C', u'\u2590', u'\u2580',
    u'\u03B1', u'\u00DF', u'\u0393', u'\u03C0', u'\u03A3', u'\u03C3', u'\u00B5', u'\u03C4',
    u'\u03A6', u'\u0398', u'\u03A9', u'\u03B4', u'\u221E', u'\u03C6', u'\u03B5', u'\u2229',
    u'\u2261', u'\u00B1', u'\u2265', u'\u2264', u'\u2320', u'\u2321', u'\u00F7', u'\u2248',
    u'\u00B0', u'\u2219', u'\u00B7', u'\u221A', u'\u207F', u'\u00B2', u'\u25A0', u'\u00A0',
};

// ASCII stand-ins, same ranges: a shape or the base letter, double lines as '='.
constexpr char kLowAscii[] = " oOv****#o#mfdd*><|!PS-|^v><L-^v";
constexpr char kDeleteAscii = '^';
constexpr char kHighAscii[] =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--%%!<>"
    "###|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#_[]-"
    "aBGpSsutFTOd8fen"
    "=+><()/~o..vn2# ";
static_assert(sizeof kLowAscii == 33 && sizeof kHighAscii == 129);

// Every code point here is a char16_t below 0x10000, so its UTF-8 takes at most three bytes;
// `length` tells how many are used, and nothing is NUL-terminated.
struct Utf8Glyph {
  char bytes[3];
  std::uint8_t length;
};

// Bytes 0x20-0x7E are their own code points; only the other ranges go through the tables.
constexpr char16_t CodePoint(std::uint8_t byte) {
  if (byte < 0x20) return kLow[byte];
  if (byte < 0x7F) return byte;
  if (byte == 0x7F) return kDelete;
  return kHigh[byte - 0x80];
}

// Encodes each code point as one, two or three UTF-8 bytes; for example, 0x00E9 is below 0x800 and
// becomes 0xC0|(0xE9>>6) = 0xC3 followed by 0x80|(0xE9&0x3F) = 0xA9.
constexpr std::array<Utf8Glyph, 256> BuildUtf8Table() {
  std::array<Utf8Glyph, 256> table{};
  for (int byte = 0; byte < 256; ++byte) {
    const char16_t c = CodePoint(static_cast<std::uint8_t>(byte));
    Utf8Glyph& g = table[byte];
    if (c < 0x80) {
      g = {{static_cast<char>(c), 0, 0}, 1};
    } else if (c < 0x800) {
      g = {{static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F)), 0}, 2};
    } else {
      g = {{static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
            static_cast<char>(0x80 | (c & 0x3F))},
           3};
    }
  }
  return table;
}

// Built at compile time, so each lookup at run time is only an index into the table.
constexpr std::array<Utf8Glyph, 256> kUtf8 = BuildUtf8Table();

}  // namespace

// The view points into the static table, so it stays valid for the whole run and is 1 to 3 bytes
// long.
std::string_view Cp437Utf8(std::uint8_t byte) {
  const Utf8Glyph& g = kUtf8[byte];
  return {g.bytes, g.length};
}

char16_t Cp437Unicode(std::uint8_t byte) { return CodePoint(byte); }

// Only kHigh is searched, in byte order, so the pictures in kLow and the house of 0x7F give
// nullopt; a typed 0x7F is still taken, as an ASCII value.
std::optional<std::uint8_t> Cp437Typed(char16_t character) {
  if (character == 0) return std::nullopt;
  if (character < 0x80) return static_cast<std::uint8_t>(character);
  for (int byte = 0x80; byte < 0x100; ++byte) {
    if (kHigh[byte - 0x80] == character) return static_cast<std::uint8_t>(byte);
  }
  return std::nullopt;
}

char Cp437Ascii(std::uint8_t byte) {
  if (byte < 0x20) return kLowAscii[byte];
  if (byte < 0x7F) return static_cast<char>(byte);
  if (byte == 0x7F) return kDeleteAscii;
  return kHighAscii[byte - 0x80];
}

}  // namespace dezaridu
