// The floor's frame, composed when the benchmarks are built: the whole form (all 2,000
// cells with their colours and glyphs), written to standard output as the bytes of a C++
// array for floor_main.cc. Nothing is diffed, nothing is skipped.
#include <cstdio>
#include <string>
#include <vector>

#include "bench/form_sample.h"

namespace dezaridu::bench {
namespace {

constexpr char kScreenColours[] = "\x1b[97;44m";  // bright white on blue
constexpr char kFieldColours[] = "\x1b[93;40m";   // yellow on black

std::string Frame() {
  std::vector<std::string> rows = SampleScreenRows();
  std::vector<std::vector<bool>> inField(kRows, std::vector<bool>(kColumns, false));
  for (const FormFieldPlace& field : FormFields()) {
    for (int k = 0; k < field.width; ++k) inField[field.row - 1][field.column - 1 + k] = true;
  }
  std::string frame = "\x1b[?25l\x1b[H";
  bool pen = false;  // whether the field colours are in force
  frame += kScreenColours;
  for (int row = 0; row < kRows; ++row) {
    const std::string& text = rows[static_cast<std::size_t>(row)];
    std::size_t at = 0;
    // Every cell is written, 80 to a row; the terminal's own wrap takes the next row.
    for (int column = 0; column < kColumns; ++column) {
      if (inField[row][column] != pen) {
        pen = inField[row][column];
        frame += pen ? kFieldColours : kScreenColours;
      }
      if (at >= text.size()) {
        frame += ' ';
        continue;
      }
      std::size_t length = 1;
      while (at + length < text.size() && (text[at + length] & 0xC0) == 0x80) ++length;
      frame.append(text, at, length);
      at += length;
    }
  }
  return frame + "\x1b[3;35H\x1b[?25h";
}

int Run() {
  for (const unsigned char byte : Frame()) std::printf("%d,", byte);
  std::printf("\n");
  return 0;
}

}  // namespace
}  // namespace dezaridu::bench

int main() { return dezaridu::bench::Run(); }
