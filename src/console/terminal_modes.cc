// The terminal's modes while the form is up, as bytes.
#include "console/terminal_modes.h"

#include <string_view>

namespace dezaridu {
namespace {

// st sends Ins, Del, Ctrl-Home and Ctrl-End in their usual forms only in application mode.
// xterm sends Alt-letters as ESC and the letter only with 1036 (Meta) and 1039 (Alt) set;
// its own settings are saved first and restored at the end.
constexpr std::string_view kModesOn =
    "\x1b[?1h\x1b="
    "\x1b[?1036s\x1b[?1039s\x1b[?1036h\x1b[?1039h";
constexpr std::string_view kModesOff =
    "\x1b[?1l\x1b>"
    "\x1b[?1036r\x1b[?1039r";
constexpr std::string_view kAskKeyboardFlags = "\x1b[?u\x1b[c";
constexpr std::string_view kPushKeyboardFlags = "\x1b[>1u";
constexpr std::string_view kPopKeyboardFlags = "\x1b[<u";

}  // namespace

std::string TerminalModes::SetUp() {
  if (plainAnsi_) return {};
  setUp_ = true;
  return std::string(kModesOn);
}

std::string TerminalModes::AskKeyboardProtocol() const {
  if (plainAnsi_) return {};
  return std::string(kAskKeyboardFlags);
}

std::string TerminalModes::PushKeyboardFlags() {
  keyboardFlagsPushed_ = true;
  return std::string(kPushKeyboardFlags);
}

std::string TerminalModes::HandBackBytes() const {
  std::string out;
  if (keyboardFlagsPushed_) out += kPopKeyboardFlags;
  if (setUp_) out += kModesOff;
  return out;
}

std::string TerminalModes::HandBack() {
  std::string out = HandBackBytes();
  setUp_ = false;
  keyboardFlagsPushed_ = false;
  return out;
}

}  // namespace dezaridu
