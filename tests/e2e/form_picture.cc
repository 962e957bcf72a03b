// Draws the README's picture of the form: runs the editor in an 80x25 pseudo-terminal on a
// sample game's files, reads the emulated screen once the form waits for its first key, and
// writes it as SVG, cell for cell in the PC's colours and glyphs. Deterministic: the same
// program gives the same file, so the picture changes only when the form does.
//
// Usage: form_picture OUTPUT.svg
#include <fstream>
#include <iostream>
#include <string>

#include "e2e/form_screen.h"
#include "e2e/pty_session.h"
#include "e2e/virtual_terminal.h"
#include "scratch_dir.h"

namespace dezaridu::e2e {
namespace {

constexpr int kRows = 25;
constexpr int kColumns = 80;
// Cells in the proportions of a monospace face at this size (runs are pinned to them).
constexpr int kCellWidth = 10;
constexpr int kCellHeight = 20;
constexpr int kFontSize = 16;
constexpr int kBaseline = 15;  // from the cell's top

// The PC's sixteen colours, in its own order (1 blue, 4 red, 6 brown).
constexpr const char* kPalette[16] = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff",
};

// A sysop's files as they might stand: a path, names, the two numbers and the rule, and
// the comments the game picks from after a hand.
const char kConfigFile[] =
    "C:\\BBS\\NODE1\\DOOR.SYS\r\n"
    "The Lantern Room\r\n"
    "Ada\r\n"
    "Quill\r\n"
    "5\r\n"
    "100\r\n"
    "BANKRUPT\r\n";
const char kCommentsFile[] =
    "The cards smile on you tonight!\r\n"
    "Fortune favours the bold.\r\n"
    "Another pot for the champion!\r\n"
    "The house weeps. You win!\r\n"
    "Lady Luck buys you a drink.\r\n"
    "The joker laughs last.\r\n"
    "Better luck tomorrow.\r\n"
    "Your purse feels lighter.\r\n"
    "Even legends lose a hand.\r\n"
    "The deck was not your friend.\r\n";

// A colour the terminal left at its default is the PC's: light grey on black.
const char* Colour(int pcColour, int fallback) {
  return kPalette[pcColour >= 0 && pcColour < 16 ? pcColour : fallback];
}

std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

bool IsBlank(const ScreenCell& cell) { return cell.text.empty() || cell.text == " "; }

std::string Svg(const VirtualTerminal& t) {
  const int width = kColumns * kCellWidth;
  const int height = kRows * kCellHeight;
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
                    "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " +
                    std::to_string(width) + " " + std::to_string(height) +
                    "\" font-family=\"'DejaVu Sans Mono', 'Liberation Mono', monospace\" "
                    "font-size=\"" +
                    std::to_string(kFontSize) + "\">\n";
  svg += "<g shape-rendering=\"crispEdges\">\n";
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns;) {
      const std::string background = Colour(t.CellAt(row, column).background, 0);
      int end = column + 1;
      while (end <= kColumns && Colour(t.CellAt(row, end).background, 0) == background) ++end;
      svg += "<rect x=\"" + std::to_string((column - 1) * kCellWidth) + "\" y=\"" +
             std::to_string((row - 1) * kCellHeight) + "\" width=\"" +
             std::to_string((end - column) * kCellWidth) + "\" height=\"" +
             std::to_string(kCellHeight) + "\" fill=\"" + background + "\"/>\n";
      column = end;
    }
  }
  svg += "</g>\n<g xml:space=\"preserve\">\n";
  // Each run of one foreground from its first to its last non-blank cell; textLength pins
  // it to its cells whatever the font's advance.
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns;) {
      if (IsBlank(t.CellAt(row, column))) {
        ++column;
        continue;
      }
      const std::string foreground = Colour(t.CellAt(row, column).foreground, 7);
      std::string text;
      int last = column;
      for (int c = column; c <= kColumns; ++c) {
        const ScreenCell cell = t.CellAt(row, c);
        if (IsBlank(cell)) continue;
        if (Colour(cell.foreground, 7) != foreground) break;
        last = c;
      }
      for (int c = column; c <= last; ++c) {
        const ScreenCell cell = t.CellAt(row, c);
        text += IsBlank(cell) ? std::string(" ") : cell.text;
      }
      svg += "<text x=\"" + std::to_string((column - 1) * kCellWidth) + "\" y=\"" +
             std::to_string((row - 1) * kCellHeight + kBaseline) + "\" textLength=\"" +
             std::to_string((last - column + 1) * kCellWidth) +
             "\" lengthAdjust=\"spacingAndGlyphs\" fill=\"" + foreground + "\">" + Escaped(text) +
             "</text>\n";
      column = last + 1;
    }
  }
  svg += "</g>\n";
  // The cursor as the PC shows it in overwrite mode: the two lowest of the cell's eight
  // scan lines.
  const CursorInfo cursor = t.Cursor();
  if (cursor.visible) {
    const int lines = cursor.shape == CursorShape::Block ? kCellHeight : kCellHeight / 4;
    svg += "<rect x=\"" + std::to_string((cursor.column - 1) * kCellWidth) + "\" y=\"" +
           std::to_string(cursor.row * kCellHeight - lines) + "\" width=\"" +
           std::to_string(kCellWidth) + "\" height=\"" + std::to_string(lines) + "\" fill=\"" +
           Colour(t.CellAt(cursor.row, cursor.column).foreground, 7) + "\"/>\n";
  }
  return svg + "</svg>\n";
}

int Run(const std::string& output) {
  ScratchDir game;
  game.Write("MG.CFG", kConfigFile);
  game.Write("MG.TXT", kCommentsFile);
  SessionOptions options;
  options.argv = {DEZARIDU_BINARY, "mg.cfg"};
  options.workingDirectory = game.Path();
  PtySession session(options);
  // The form is complete when the editor shows the cursor in field 1 and waits.
  const bool waiting = session.WaitFor([](const VirtualTerminal& t) {
    const CursorInfo cursor = t.Cursor();
    return cursor.visible && cursor.row == 3 && cursor.column == 35 &&
           t.RowText(21).find("The deck was not your friend.") != std::string::npos;
  });
  if (!waiting || !session.WaitUntilBlocked()) {
    std::cerr << "form_picture: the form did not show\n" << session.Dump();
    return 1;
  }
  session.Pump();
  const std::string svg = Svg(session.Screen());
  session.SendKeys(keys::kCtrlF10);
  session.WaitForExit();

  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  out << svg;
  if (!out.flush()) {
    std::cerr << "form_picture: cannot write " << output << "\n";
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace dezaridu::e2e

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: form_picture OUTPUT.svg\n";
    return 2;
  }
  try {
    return dezaridu::e2e::Run(argv[1]);
  } catch (const std::exception& e) {
    std::cerr << "form_picture: " << e.what() << "\n";
    return 1;
  }
}
