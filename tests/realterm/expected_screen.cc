// Prints the form as the sysop must see it with the given field texts, from the tests' own
// model of the form (e2e/expected_form.h), for the real-terminal test's check of a screen
// it reads cell by cell (xterm.js in a browser): JSON with 25 rows of glyphs, the PC
// colours of every cell and the fields' places (row, column, width, counted from 1).
//
// Usage: expected_screen [FIELD-TEXT...]   (code page 437 bytes, fields in order)
#include <cstdio>
#include <string>
#include <vector>

#include "e2e/cp437.h"
#include "e2e/expected_form.h"

namespace dezaridu::e2e {
namespace {

std::string JsonString(const std::string& utf8) {
  std::string out = "\"";
  for (char c : utf8) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

template <typename Cell>
std::string Rows(const ExpectedScreen& screen, Cell cell) {
  std::string out = "[";
  for (std::size_t row = 0; row < screen.size(); ++row) {
    out += row ? ",\n  " : "\n  ";
    out += cell(screen[row]);
  }
  return out + "]";
}

std::string Colours(const std::array<ExpectedCell, 80>& row, int ExpectedCell::*colour) {
  std::string out = "[";
  for (std::size_t column = 0; column < row.size(); ++column) {
    if (column) out += ",";
    out += std::to_string(row[column].*colour);
  }
  return out + "]";
}

}  // namespace
}  // namespace dezaridu::e2e

int main(int argc, char** argv) {
  using namespace dezaridu::e2e;
  const ExpectedScreen screen = ExpectedForm(std::vector<std::string>(argv + 1, argv + argc));
  std::string out = "{\"glyphs\": ";
  out += Rows(screen, [](const auto& row) {
    std::string text;
    for (const ExpectedCell& cell : row) text += Utf8Of(ShownGlyph(cell.byte));
    return JsonString(text);
  });
  out += ",\n\"foreground\": ";
  out += Rows(screen, [](const auto& row) { return Colours(row, &ExpectedCell::foreground); });
  out += ",\n\"background\": ";
  out += Rows(screen, [](const auto& row) { return Colours(row, &ExpectedCell::background); });
  out += ",\n\"fields\": [";
  for (int i = 0; i < kFieldCount; ++i) {
    out += (i ? ", [" : "[") + std::to_string(kFields[i].row) + ", " +
           std::to_string(kFields[i].column) + ", " + std::to_string(kFields[i].width) + "]";
  }
  out += "]}\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
