// The floor: the least a program can do to show the form. It composes the whole frame
// (all 2,000 cells with their colours and glyphs) before it writes anything, sends it in
// one write, and waits for one key. Nothing is diffed, nothing is skipped.
#include <termios.h>
#include <unistd.h>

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
  const std::string frame = Frame();
  termios saved{};
  const bool terminal = tcgetattr(0, &saved) == 0;
  if (terminal) {
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(0, TCSANOW, &raw);
  }
  if (write(1, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size())) return 1;
  char key;
  (void)!read(0, &key, 1);
  if (terminal) tcsetattr(0, TCSANOW, &saved);
  const char kHandBack[] = "\x1b[0m\r\n";
  (void)!write(1, kHandBack, sizeof kHandBack - 1);
  return 0;
}

}  // namespace
}  // namespace dezaridu::bench

int main() { return dezaridu::bench::Run(); }
