// A terminal emulator (libvterm) fed with the renderer's bytes, read back cell by cell, so
// tests check what a terminal would show rather than the bytes themselves.
#pragma once

#include <string>
#include <string_view>

struct VTerm;

namespace dezaridu::testing {

struct EmulatedCell {
  std::string text;     // UTF-8; " " for an erased cell
  int foreground = -1;  // ANSI palette index 0-15, -1 for the terminal's default
  int background = -1;
  bool blink = false;
};

struct EmulatedCursor {
  int row = 1;  // 1-based
  int column = 1;
  bool visible = true;
  int shape = 1;  // 1 block, 2 underline, 3 bar
};

class Emulator {
 public:
  Emulator(int rows, int columns);
  ~Emulator();
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void Feed(std::string_view bytes);
  EmulatedCell At(int row, int column) const;  // 1-based
  EmulatedCursor Cursor() const { return cursor_; }
  int Bells() const { return bells_; }
  int ScrolledOffLines() const { return scrolledOff_; }

 private:
  VTerm* vt_;
  EmulatedCursor cursor_;
  int bells_ = 0;
  int scrolledOff_ = 0;
};

}  // namespace dezaridu::testing
