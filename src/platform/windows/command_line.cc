// The command tail out of Windows' command line.
#include "platform/windows/command_line.h"

#include <cstddef>
#include <cstdint>
#include <optional>

#include "console/glyphs.h"

namespace dezaridu::windows {
namespace {

constexpr bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Length of the program name at the line's start: a quoted name runs through its closing quote, or
// to the end if that quote is missing; an unquoted one stops before the first space or tab.
std::size_t EndOfProgramName(std::u16string_view line) {
  if (!line.empty() && line.front() == u'"') {
    const std::size_t quote = line.find(u'"', 1);
    return quote == std::u16string_view::npos ? line.size() : quote + 1;
  }
  const std::size_t blank = line.find_first_of(u" \t");
  return blank == std::u16string_view::npos ? line.size() : blank;
}

}  // namespace

std::string CommandTail(std::u16string_view commandLine) {
  // The tail keeps its leading blank, e.g. "a b" x (with its quotes) gives " x": the closing quote
  // is at 4, so the tail starts at 5.
  const std::u16string_view tail = commandLine.substr(EndOfProgramName(commandLine));
  std::string text;
  for (std::size_t i = 0; i < tail.size(); ++i) {
    const char16_t c = tail[i];
    // A character beyond the first 65536 is two units, and one '?'.
    if (IsHighSurrogate(c) && i + 1 < tail.size() && IsLowSurrogate(tail[i + 1])) ++i;
    const std::optional<std::uint8_t> byte = Cp437Typed(c);
    // A character with no code page 437 byte becomes '?'.
    text += byte ? static_cast<char>(*byte) : '?';
  }
  return text;
}

}  // namespace dezaridu::windows
