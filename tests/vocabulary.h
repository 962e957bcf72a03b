// The words every test speaks: the keys as the program passes them on (one character, or
// NUL and the PC's scan code, named as the PC names them), and the bytes an xterm sends
// for them.
#pragma once

#include <string>
#include <vector>

#include "console/pc_keys.h"

namespace dezaridu {

// The program's keys.
namespace pc_key {
// A key that arrives as NUL and `scanCode`.
inline std::string Nul(int scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }

inline const std::string kEsc(1, static_cast<char>(pc::kEsc));
inline const std::string kEnter(1, static_cast<char>(pc::kEnter));
inline const std::string kBackspace(1, static_cast<char>(pc::kBackspace));
inline const std::string kTab(1, static_cast<char>(pc::kTab));
inline const std::string kCtrlD(1, static_cast<char>(pc::kCtrlD));
inline const std::string kCtrlE(1, static_cast<char>(pc::kCtrlE));
inline const std::string kCtrlS(1, static_cast<char>(pc::kCtrlS));
inline const std::string kCtrlX(1, static_cast<char>(pc::kCtrlX));
inline const std::string kAltR = Nul(pc::kCtrlS);  // the PC gives Alt-R Ctrl-S's code
inline const std::string kAltO = Nul(pc::kCtrlX);  // and Alt-O Ctrl-X's
inline const std::string kHome = Nul(pc::kHome);
inline const std::string kUp = Nul(pc::kUp);
inline const std::string kPgUp = Nul(pc::kPgUp);
inline const std::string kLeft = Nul(pc::kLeft);
inline const std::string kRight = Nul(pc::kRight);
inline const std::string kEnd = Nul(pc::kEnd);
inline const std::string kDown = Nul(pc::kDown);
inline const std::string kPgDn = Nul(pc::kPgDn);
inline const std::string kIns = Nul(pc::kIns);
inline const std::string kDel = Nul(pc::kDel);
inline const std::string kCtrlHome = Nul(pc::kCtrlHome);
inline const std::string kCtrlEnd = Nul(pc::kCtrlEnd);
inline const std::string kCtrlF3 = Nul(pc::CtrlF(3));
inline const std::string kCtrlF4 = Nul(pc::CtrlF(4));
inline const std::string kCtrlF5 = Nul(pc::CtrlF(5));
inline const std::string kCtrlF10 = Nul(pc::CtrlF(10));
inline std::string F(int n) { return Nul(pc::F(n)); }
inline std::string ShiftF(int n) { return Nul(pc::ShiftF(n)); }
inline std::string CtrlF(int n) { return Nul(pc::CtrlF(n)); }
inline std::string AltF(int n) { return Nul(pc::AltF(n)); }
}  // namespace pc_key

// The bytes an xterm sends for the editor's keys.
namespace xterm {
inline constexpr char kUp[] = "\x1b[A";
inline constexpr char kDown[] = "\x1b[B";
inline constexpr char kRight[] = "\x1b[C";
inline constexpr char kLeft[] = "\x1b[D";
inline constexpr char kHome[] = "\x1b[H";
inline constexpr char kEnd[] = "\x1b[F";
inline constexpr char kIns[] = "\x1b[2~";
inline constexpr char kDel[] = "\x1b[3~";
inline constexpr char kPgUp[] = "\x1b[5~";
inline constexpr char kPgDn[] = "\x1b[6~";
inline constexpr char kBackspace[] = "\x7f";
inline constexpr char kEnter[] = "\r";
inline constexpr char kEsc[] = "\x1b";
inline constexpr char kCtrlHome[] = "\x1b[1;5H";
inline constexpr char kCtrlEnd[] = "\x1b[1;5F";
inline constexpr char kCtrlF3[] = "\x1b[1;5R";   // clear field
inline constexpr char kCtrlF4[] = "\x1b[1;5S";   // copy
inline constexpr char kCtrlF5[] = "\x1b[15;5~";  // paste
inline constexpr char kCtrlF10[] = "\x1b[21;5~";
inline constexpr char kAltR[] = "\x1br";
inline constexpr char kAltO[] = "\x1bo";
}  // namespace xterm

// `text` filled with blanks to `width` (a longer text stays as it is): a value as the
// fields give it back after Esc.
inline std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

// The bytes of a settings file holding `values`, each line ended by CR LF.
inline std::string Lines(const std::vector<std::string>& values) {
  std::string bytes;
  for (const std::string& value : values) bytes += value + "\r\n";
  return bytes;
}

}  // namespace dezaridu
